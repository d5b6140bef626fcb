#include "platform/sound/WavePlayer.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "platform/sound/WaveModule.h"

namespace WavePlayer {
namespace {

// The module beside the running program, loaded once; nullptr when it cannot be loaded.
WaveModule::Entry entry() {
  static const WaveModule::Entry loaded = []() -> WaveModule::Entry {
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0) return nullptr;
    self.resize(size_t(n));
    const std::string module = self.substr(0, self.rfind('/') + 1) + WaveModule::kFileName;
    // Kept loaded until the process ends: Qt Multimedia's objects live as long as the process.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle ? reinterpret_cast<WaveModule::Entry>(::dlsym(handle, WaveModule::kEntryPoint)) : nullptr;
  }();
  return loaded;
}

}  // namespace

void play(const QString& path) {
  if (const WaveModule::Entry play = entry()) play(reinterpret_cast<const char16_t*>(path.utf16()), path.size());
}

}  // namespace WavePlayer
