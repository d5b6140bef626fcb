#pragma once

#include <string>

#include "platform/com/HResult.h"
#include "platform/com/RegistryFile.h"

// Writing and removing the server's keys in the per-user classes registry.
namespace Registration {

// The registry script with the library's path in place of %MODULE%.
Com::RegistryFile scriptFor(const std::string& modulePath);

// Replaces the class key, writes the ProgID keys and registers the type library.
Com::HRESULT registerServer(const std::string& modulePath);

// Removes the class key with everything below it and the two ProgID keys (never CLSID itself),
// and unregisters the type library.
Com::HRESULT unregisterServer();

}  // namespace Registration
