#include "digest/DigestorModule.h"

#include <atomic>
#include <filesystem>

#include <dlfcn.h>

namespace DigestorModule {

namespace {

std::atomic<long> objects{0};
std::atomic<long> locks{0};
std::atomic<long> factoryReferences{0};

// Lowers a count, never below zero: an unbalanced unlock must not make the module look busy
// forever or let it go while something still holds it.
void decrement(std::atomic<long>& count) {
  long value = count.load();
  while (value > 0 && !count.compare_exchange_weak(value, value - 1)) {}
}

}  // namespace

void objectCreated() { ++objects; }
void objectDestroyed() { decrement(objects); }
void lock() { ++locks; }
void unlock() { decrement(locks); }
void factoryReferenced() { ++factoryReferences; }
void factoryReleased() { decrement(factoryReferences); }
bool canUnload() { return objects.load() == 0 && locks.load() == 0 && factoryReferences.load() == 0; }

std::string path() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&path), &info) == 0 || !info.dli_fname || !*info.dli_fname) return {};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(info.dli_fname, error);
  return error ? std::string() : absolute.lexically_normal().string();
}

}  // namespace DigestorModule
