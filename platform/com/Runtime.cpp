/*
 * Turns a class id into a live object. Every request reads the registry file afresh, looks up the
 * server path there, matches it against a process-wide table of opened libraries and lets the
 * library's own export supply the factory. createInstance() goes through getClassObject() and uses
 * the factory for one object. A single recursive mutex guards the table, for loading as well as
 * for unloading.
 */
#include "platform/com/Runtime.h"

#include <mutex>
#include <vector>

#include <dlfcn.h>

#include "platform/com/IClassFactory.h"

namespace Com::Runtime {

namespace {

// A plain record: destroying or erasing it does not close handle, so whoever drops an entry calls
// dlclose first.
struct Library {
  std::string path;
  void* handle = nullptr;
  DllGetClassObjectFunction getClassObject = nullptr;
  DllCanUnloadNowFunction canUnloadNow = nullptr;
};

struct Loaded {
  std::recursive_mutex mutex;  // a server may create classes while it is asked for one
  std::vector<Library> libraries;
};

// Built on first use; the language makes that construction safe when several threads arrive
// together.
Loaded& loaded() {
  static Loaded instance;
  return instance;
}

// Called with the mutex held. Only absolute paths: a bare name would send dlopen searching the
// library path for whatever happens to carry that name.
const Library* load(const std::string& path, HRESULT& error) {
  // Paths are compared as text, so /a/b.so and /a/./b.so make two entries, each with its own
  // dlopen reference.
  for (const Library& library : loaded().libraries) {
    if (library.path == path) return &library;
  }
  if (path.empty() || path.front() != '/') {
    error = CO_E_DLLNOTFOUND;
    return nullptr;
  }
  // RTLD_NOW makes unresolved symbols fail here instead of in the middle of a later call.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    error = CO_E_DLLNOTFOUND;
    return nullptr;
  }
  Library library;
  library.path = path;
  library.handle = handle;
  library.getClassObject = reinterpret_cast<DllGetClassObjectFunction>(::dlsym(handle, "DllGetClassObject"));
  library.canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(::dlsym(handle, "DllCanUnloadNow"));
  if (!library.getClassObject) {
    ::dlclose(handle);
    error = CO_E_ERRORINDLL;
    return nullptr;
  }
  loaded().libraries.push_back(std::move(library));
  return &loaded().libraries.back();
}

}  // namespace

std::optional<std::string> inprocServerPath(const RegistryFile& registry, const Guid& clsid) {
  // No value name is passed, so this reads the key's default value.
  std::optional<std::string> path = registry.value("CLSID\\" + clsid.toString() + "\\InprocServer32");
  if (!path || path->empty()) return std::nullopt;
  return path;
}

HRESULT getClassObject(const RegistryStore& store, const Guid& clsid, const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  const std::optional<RegistryFile> registry = store.read();
  if (!registry) return REGDB_E_READREGDB;
  const std::optional<std::string> path = inprocServerPath(*registry, clsid);
  if (!path) return REGDB_E_CLASSNOTREG;
  // Held across the call, so the library cannot be unloaded before its factory holds it.
  std::lock_guard<std::recursive_mutex> guard(loaded().mutex);
  HRESULT error = S_OK;
  const Library* library = load(*path, error);
  if (!library) return error;
  // A server that re-enters here may grow the vector and move its entries, so library must not be
  // used after this call.
  return library->getClassObject(clsid, iid, object);
}

HRESULT createInstance(const RegistryStore& store, const Guid& clsid, IUnknown* outer, const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  void* factory = nullptr;
  const HRESULT hr = getClassObject(store, clsid, IID_IClassFactory, &factory);
  if (failed(hr)) return hr;
  // A success code without a pointer would otherwise be dereferenced below.
  if (!factory) return E_UNEXPECTED;
  const Owned<IClassFactory> owned(static_cast<IClassFactory*>(factory));
  return owned->CreateInstance(outer, iid, object);
}

int freeUnusedLibraries() {
  std::lock_guard<std::recursive_mutex> guard(loaded().mutex);
  std::vector<Library>& libraries = loaded().libraries;
  for (auto it = libraries.begin(); it != libraries.end();) {
    if (it->canUnloadNow && it->canUnloadNow() == S_OK) {
      ::dlclose(it->handle);
      // erase returns the following entry, so only the other branch advances.
      it = libraries.erase(it);
    } else {
      ++it;
    }
  }
  return int(libraries.size());
}

}  // namespace Com::Runtime
