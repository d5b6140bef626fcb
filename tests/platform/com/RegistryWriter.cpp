// registry_writer FILE PREFIX COUNT: adds the keys PREFIX\0 .. PREFIX\COUNT-1 to the registry
// file, one locked update each, so several writers running at once contend for every write.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/com/RegistryStore.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const Com::RegistryStore store(argv[1]);
  const std::string prefix = argv[2];
  const int count = std::atoi(argv[3]);
  for (int i = 0; i < count; ++i) {
    const bool ok = store.update([&](Com::RegistryFile& registry) {
      registry.setValue(prefix + "\\" + std::to_string(i), "Writer", prefix);
      return true;
    });
    if (!ok) {
      std::fprintf(stderr, "update %d failed\n", i);
      return 1;
    }
  }
  return 0;
}
