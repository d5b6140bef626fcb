// The classes registry file: whatever the file holds, reading never fails, and what is read
// writes back to text that reads as the same registry.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/com/Guid.h"
#include "platform/com/RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Com::RegistryFile file = Com::RegistryFile::parse(text);
  const std::string written = file.serialize();
  const Com::RegistryFile again = Com::RegistryFile::parse(written);
  if (again.serialize() != written) __builtin_trap();
  for (const std::string& key : file.keyPaths()) {
    if (!file.hasKey(key) || !Com::RegistryFile::validKeyPath(key)) __builtin_trap();
    for (const Com::RegistryFile::Value& v : file.values(key)) {
      if (file.value(key, v.name) != v.data) __builtin_trap();
    }
    file.subkeys(key);
    Com::Guid::parse(key.substr(key.rfind('\\') + 1));
  }
  if (!file.keyPaths().empty()) {
    const std::string first = file.keyPaths().front();
    file.deleteTree(first);
    if (file.hasKey(first)) __builtin_trap();
  }
  return 0;
}
