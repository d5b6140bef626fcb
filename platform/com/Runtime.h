#pragma once

#include <optional>
#include <string>

#include "platform/com/IUnknown.h"
#include "platform/com/RegistryFile.h"
#include "platform/com/RegistryStore.h"

// Finding and loading in-process servers: a class id resolves through the registry file to the
// library named by its InprocServer32 key; the library is loaded once and asked for the class
// factory. Libraries stay loaded until freeUnusedLibraries() finds that they can go.
namespace Com::Runtime {

// The four exports of an in-process server library.
using DllGetClassObjectFunction = HRESULT (*)(const Guid& clsid, const Guid& iid, void** object);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();
using DllUnregisterServerFunction = HRESULT (*)();

// The library path of CLSID\{clsid}\InprocServer32, when it is there and not empty.
std::optional<std::string> inprocServerPath(const RegistryFile& registry, const Guid& clsid);

// The class factory (or another interface of it) of a registered class. REGDB_E_CLASSNOTREG when
// the class is not registered, CO_E_DLLNOTFOUND when its library cannot be loaded (it must be
// named by an absolute path), CO_E_ERRORINDLL when it lacks DllGetClassObject.
HRESULT getClassObject(const RegistryStore& store, const Guid& clsid, const Guid& iid, void** object);

// A new object of a registered class, asked for iid.
HRESULT createInstance(const RegistryStore& store, const Guid& clsid, IUnknown* outer, const Guid& iid, void** object);

// Unloads every loaded server whose DllCanUnloadNow answers S_OK; a server without that export
// stays. Returns how many libraries stay loaded.
int freeUnusedLibraries();

}  // namespace Com::Runtime
