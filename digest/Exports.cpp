// The four exports of the in-process server; Digestor.map keeps everything else private.
#include "digest/Digestor.h"
#include "digest/DigestorModule.h"
#include "digest/MD5IFactory.h"
#include "digest/Registration.h"

extern "C" {

// S_FALSE asks the host to keep the library loaded while an object, lock or factory reference is
// counted.
Com::HRESULT DllCanUnloadNow() { return DigestorModule::canUnload() ? Com::S_OK : Com::S_FALSE; }

Com::HRESULT DllGetClassObject(const Com::Guid& clsid, const Com::Guid& iid, void** object) {
  if (!object) return Com::E_POINTER;
  *object = nullptr;
  if (clsid != Digestor::CLSID_MD5I) return Com::CLASS_E_CLASSNOTAVAILABLE;
  // The factory's AddRef counts the reference handed out, which then blocks unloading until
  // released.
  return MD5IFactory::instance().QueryInterface(iid, object);
}

// An empty path makes registration fail before anything is written.
Com::HRESULT DllRegisterServer() { return Registration::registerServer(DigestorModule::path()); }

Com::HRESULT DllUnregisterServer() { return Registration::unregisterServer(); }

}  // extern "C"
