/*
 * Writes and removes the digest server's entries in the registry store. Registering puts the
 * module path into the script resource, then merges the script and adds the type library keys in
 * one update; unregistering deletes the class, both program ids and the type library version. Both
 * return SELFREG_E_CLASS when the update yields false or something throws, so no exception reaches
 * the caller.
 */
#include "digest/Registration.h"

#include <filesystem>

#include "digest/Digestor.h"
#include "digest/Resources.h"
#include "platform/com/RegistryStore.h"

namespace Registration {

namespace {

constexpr const char* kTypeLibVersion = "1.0";
constexpr const char* kTypeLibHelp = "Digestor 1.0 Type Library";
constexpr const char* kTypeLibLocale = "409";  // 1033 in hexadecimal, as the locale key is named
constexpr const char* kModuleMark = "%MODULE%";

std::string classKey() { return "CLSID\\" + Digestor::CLSID_MD5I.toString(); }
std::string typeLibKey() { return "TypeLib\\" + Digestor::LIBID_DIGESTORLib.toString(); }
std::string typeLibVersionKey() { return typeLibKey() + "\\" + kTypeLibVersion; }

std::string replaced(std::string text, const std::string& mark, const std::string& by) {
  // The search resumes after the inserted text, so a path that itself holds the mark is not
  // expanded again and the loop ends.
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size())) {
    text.replace(at, mark.size(), by);
  }
  return text;
}

void registerTypeLib(Com::RegistryFile& registry, const std::string& modulePath) {
  const std::string version = typeLibVersionKey();
  registry.setValue(version, "", kTypeLibHelp);
  registry.setValue(version + "\\" + kTypeLibLocale + "\\linux", "", modulePath);
  registry.setValue(version + "\\FLAGS", "", "0");
  registry.setValue(version + "\\HELPDIR", "", std::filesystem::path(modulePath).parent_path().string());
}

void unregisterTypeLib(Com::RegistryFile& registry) {
  registry.deleteTree(typeLibVersionKey());
  // The library's key goes with its last version.
  const std::string library = typeLibKey();
  // A subkey of another version, or a value of its own, keeps the library key in place.
  if (registry.hasKey(library) && registry.subkeys(library).empty() && registry.values(library).empty()) {
    registry.deleteTree(library);
  }
}

}  // namespace

Com::RegistryFile scriptFor(const std::string& modulePath) {
  Com::RegistryFile script = Com::RegistryFile::parse(Resources::find("REGISTRY", Resources::kRegistryScript));
  for (const std::string& key : script.keyPaths()) {
    for (const Com::RegistryFile::Value& v : script.values(key)) {
      // Only value data is filled in; a mark in a key path or value name stays as written.
      if (v.data.find(kModuleMark) != std::string::npos) {
        script.setValue(key, v.name, replaced(v.data, kModuleMark, modulePath));
      }
    }
  }
  return script;
}

Com::HRESULT registerServer(const std::string& modulePath) {
  if (modulePath.empty()) return Com::SELFREG_E_CLASS;
  try {
    // Built before the update starts, so an exception here leaves the registry store untouched.
    const Com::RegistryFile script = scriptFor(modulePath);
    const bool written = Com::RegistryStore::standard().update([&](Com::RegistryFile& registry) {
      // A new registration replaces whatever an older one left under the class key.
      registry.deleteTree(classKey());
      registry.merge(script);
      registerTypeLib(registry, modulePath);
      return true;
    });
    return written ? Com::S_OK : Com::SELFREG_E_CLASS;
  } catch (...) { return Com::SELFREG_E_CLASS; }
}

Com::HRESULT unregisterServer() {
  try {
    const bool written = Com::RegistryStore::standard().update([](Com::RegistryFile& registry) {
      bool changed = registry.deleteTree(classKey());
      // deleteTree stands left of || so that it runs even when changed is already true; the other
      // way round, short-circuiting would skip the key.
      changed = registry.deleteTree(Digestor::kProgId) || changed;
      changed = registry.deleteTree(Digestor::kVersionIndependentProgId) || changed;
      // Asked before the delete, because afterwards the key is gone.
      const bool typeLibRegistered = registry.hasKey(typeLibVersionKey());
      unregisterTypeLib(registry);
      return changed || typeLibRegistered;
    });
    return written ? Com::S_OK : Com::SELFREG_E_CLASS;
  } catch (...) { return Com::SELFREG_E_CLASS; }
}

}  // namespace Registration
