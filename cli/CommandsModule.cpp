#include "cli/CommandsModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include <QString>

#include "cli/Command.h"

namespace Cli {

namespace {

// The folder of the running executable, from the kernel's link: never the current folder, the
// library path or anything on the command line. Ends in "/"; "" when the link cannot be read.
std::string executableFolder() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int failed(const std::string& module, const char* problem) {
  err() << "veltroctl: cannot load the commands module " << QString::fromLocal8Bit(module) << ": "
        << QString::fromLocal8Bit(problem ? problem : "unknown error") << Qt::endl;
  return Exit::Failed;
}

}  // namespace

int runCommandsModule(const QStringList& words) {
  const std::string folder = executableFolder();
  if (folder.empty()) return failed(kCommandsModuleFile, "the folder of veltroctl is unknown (/proc/self/exe)");
  const std::string module = folder + kCommandsModuleFile;
  // Kept loaded until the process ends: its static objects live as long as the process.
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return failed(module, ::dlerror());
  const auto entry = reinterpret_cast<CommandsEntry>(::dlsym(handle, kCommandsEntryPoint));
  if (!entry) return failed(module, ::dlerror());
  return entry(&words);
}

}  // namespace Cli
