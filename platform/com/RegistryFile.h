#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Com {

// The classes registry as REGEDIT4-like text: "[key\path]" sections holding a default value
// (@="...") and named string values ("name"="..."). Key paths are relative to the classes root.
// Keys and value names match without regard to ASCII case and keep the spelling first given.
// Creating a key creates its parents, as the registry does.
class RegistryFile {
 public:
  struct Value {
    std::string name;  // "" is the key's default value
    std::string data;
  };

  // Lenient: lines that are neither a key nor a string value, values outside a valid key, and
  // keys with invalid paths (with the values under them) are skipped.
  static RegistryFile parse(std::string_view text);
  // "REGEDIT4", then every key in tree order with its values.
  std::string serialize() const;

  // A path is one or more non-empty components joined by "\", without control characters or
  // square brackets.
  static bool validKeyPath(std::string_view path);

  bool hasKey(std::string_view path) const;
  bool createKey(std::string_view path);
  // Creates the key when needed; false only for an invalid path.
  bool setValue(std::string_view path, std::string_view name, std::string_view data);
  std::optional<std::string> value(std::string_view path, std::string_view name = {}) const;
  std::vector<Value> values(std::string_view path) const;
  // Names of the direct subkeys.
  std::vector<std::string> subkeys(std::string_view path) const;
  // Every key path, in tree order.
  std::vector<std::string> keyPaths() const;
  // Removes the key and everything below it; false when it did not exist.
  bool deleteTree(std::string_view path);
  // Adds every key and value of other, overwriting values of the same name.
  void merge(const RegistryFile& other);

  friend bool operator==(const RegistryFile& a, const RegistryFile& b);

 private:
  struct Key {
    std::string path;
    std::vector<Value> values;
  };

  // Lower-cased, with "\" mapped below every allowed character, so plain ordering is tree order
  // and a key's descendants follow it directly.
  static std::string normalized(std::string_view path);
  Key* find(std::string_view path);
  const Key* find(std::string_view path) const;

  std::map<std::string, Key> keys_;
};

}  // namespace Com
