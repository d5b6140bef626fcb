#pragma once

#include <string_view>

// The library's resources: version information, the string table, the registry script and the
// type library, kept in the section ".rsrc" of the library file.
namespace Resources {

inline constexpr int kVersionInfo = 1;       // type "VERSION"
inline constexpr int kProjectName = 100;     // type "STRING"
inline constexpr int kRegistryScript = 102;  // type "REGISTRY"
inline constexpr int kTypeLibrary = 1;       // type "TYPELIB"

// The body of resource id of the given type, or "" when there is none.
std::string_view find(std::string_view type, int id);

}  // namespace Resources
