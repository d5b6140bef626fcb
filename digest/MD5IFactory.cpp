#include "digest/MD5IFactory.h"

#include <memory>
#include <new>

#include "digest/DigestorModule.h"
#include "digest/MD5I.h"

MD5IFactory& MD5IFactory::instance() {
  static MD5IFactory factory;
  return factory;
}

Com::HRESULT MD5IFactory::QueryInterface(const Com::Guid& iid, void** object) {
  if (!object) return Com::E_POINTER;
  if (iid == Com::IID_IUnknown || iid == Com::IID_IClassFactory) {
    *object = static_cast<Com::IClassFactory*>(this);
    AddRef();
    return Com::S_OK;
  }
  *object = nullptr;
  return Com::E_NOINTERFACE;
}

// The factory is static and never deleted; its references only hold the module.
std::uint32_t MD5IFactory::AddRef() {
  DigestorModule::factoryReferenced();
  return 2;
}

std::uint32_t MD5IFactory::Release() {
  DigestorModule::factoryReleased();
  return 1;
}

Com::HRESULT MD5IFactory::CreateInstance(Com::IUnknown* outer, const Com::Guid& iid, void** object) {
  if (!object) return Com::E_POINTER;
  *object = nullptr;
  if (outer) return Com::CLASS_E_NOAGGREGATION;
  // The object owns itself from its first reference on; until then this owner does.
  std::unique_ptr<MD5I> created(new (std::nothrow) MD5I());
  if (!created) return Com::E_OUTOFMEMORY;
  const Com::HRESULT hr = created->QueryInterface(iid, object);
  if (Com::succeeded(hr)) created.release();
  return hr;
}

Com::HRESULT MD5IFactory::LockServer(bool lock) {
  if (lock) DigestorModule::lock();
  else DigestorModule::unlock();
  return Com::S_OK;
}
