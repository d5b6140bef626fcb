// A small in-process server for tests of the component layer: one class whose objects only
// count themselves, and registration of its own keys. VELTRO_TEST_SERVER_FAIL=1 makes
// DllRegisterServer fail.
#include <atomic>
#include <cstdlib>
#include <filesystem>

#include <dlfcn.h>

#include "platform/com/IClassFactory.h"
#include "platform/com/RegistryStore.h"
#include "tests/platform/com/TestServerIds.h"

namespace {

// Number of live Counted objects in this copy of the library. DllCanUnloadNow reads it together
// with locks.
std::atomic<long> objects{0};
// Factory references and LockServer calls share this one count, since either must keep the library
// loaded.
std::atomic<long> locks{0};

// A new object starts with 0 references, so its creator has to take one before passing it on.
class Counted final : public Com::IUnknown {
 public:
  Counted() { ++objects; }
  ~Counted() { --objects; }
  Com::HRESULT QueryInterface(const Com::Guid& iid, void** object) override {
    if (!object) return Com::E_POINTER;
    *object = nullptr;
    // The caller's pointer is already null at this point, so a refusal never leaves an old address
    // in it.
    if (iid != Com::IID_IUnknown) return Com::E_NOINTERFACE;
    *object = this;
    AddRef();
    return Com::S_OK;
  }
  std::uint32_t AddRef() override { return ++references_; }
  std::uint32_t Release() override {
    // Kept in a local, because the member no longer exists once the object has deleted itself.
    const std::uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<std::uint32_t> references_{0};
};

// There is one static instance, so Release never deletes it, and its references go into the shared
// lock count.
class Factory final : public Com::IClassFactory {
 public:
  Com::HRESULT QueryInterface(const Com::Guid& iid, void** object) override {
    if (!object) return Com::E_POINTER;
    *object = nullptr;
    if (iid != Com::IID_IUnknown && iid != Com::IID_IClassFactory) return Com::E_NOINTERFACE;
    *object = static_cast<Com::IClassFactory*>(this);
    AddRef();
    return Com::S_OK;
  }
  // The result is the shared count: after one LockServer(true), the first AddRef returns 2.
  std::uint32_t AddRef() override { return std::uint32_t(++locks); }
  std::uint32_t Release() override { return std::uint32_t(--locks); }
  Com::HRESULT CreateInstance(Com::IUnknown* outer, const Com::Guid& iid, void** object) override {
    if (!object) return Com::E_POINTER;
    *object = nullptr;
    if (outer) return Com::CLASS_E_NOAGGREGATION;
    auto* created = new Counted();
    // Holds the object during the query. On success the count goes 1, 2, and back to 1, which is
    // the caller's. For an unknown interface it goes from 1 to 0 and the object is deleted, not
    // leaked.
    created->AddRef();
    const Com::HRESULT hr = created->QueryInterface(iid, object);
    created->Release();
    return hr;
  }
  // Each lock needs its matching unlock, or the library can never be unloaded.
  Com::HRESULT LockServer(bool lock) override {
    locks += lock ? 1 : -1;
    return Com::S_OK;
  }
};

Factory factory;

// Asks the loader which file contains this very function, so a copied server registers the copy's
// path. A relative name is made absolute against the current folder; a failed lookup gives an
// empty string.
std::string modulePath() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&modulePath), &info) == 0 || !info.dli_fname) return {};
  return std::filesystem::absolute(info.dli_fname).lexically_normal().string();
}

std::string classKey() { return "CLSID\\" + TestServer::kClsid.toString(); }

}  // namespace

extern "C" {

Com::HRESULT DllCanUnloadNow() { return objects == 0 && locks == 0 ? Com::S_OK : Com::S_FALSE; }

Com::HRESULT DllGetClassObject(const Com::Guid& clsid, const Com::Guid& iid, void** object) {
  if (!object) return Com::E_POINTER;
  *object = nullptr;
  if (clsid != TestServer::kClsid) return Com::CLASS_E_CLASSNOTAVAILABLE;
  // The successful query also adds the reference that the caller must release.
  return factory.QueryInterface(iid, object);
}

Com::HRESULT DllRegisterServer() {
  const char* fail = std::getenv("VELTRO_TEST_SERVER_FAIL");
  // Tested before the registry is touched, so a forced failure writes no keys.
  if (fail && std::string(fail) == "1") return Com::SELFREG_E_CLASS;
  const std::string path = modulePath();
  const bool ok = Com::RegistryStore::standard().update([&](Com::RegistryFile& registry) {
    registry.setValue(classKey(), "", "Veltro Test Class");
    registry.setValue(classKey() + "\\InprocServer32", "", path);
    registry.setValue(TestServer::kProgId, "", "Veltro Test Class");
    registry.setValue(std::string(TestServer::kProgId) + "\\CLSID", "", TestServer::kClsid.toString());
    return true;
  });
  return ok ? Com::S_OK : Com::SELFREG_E_CLASS;
}

Com::HRESULT DllUnregisterServer() {
  const bool ok = Com::RegistryStore::standard().update([](Com::RegistryFile& registry) {
    // Both deletions run before the results are joined; calling them inside the || would skip the
    // second whenever the first succeeded.
    const bool a = registry.deleteTree(classKey());
    const bool b = registry.deleteTree(TestServer::kProgId);
    return a || b;
  });
  return ok ? Com::S_OK : Com::SELFREG_E_CLASS;
}

}  // extern "C"
