/*
 * Keeps a registry tree in a sorted map from normalized key path to key, and reads and writes it
 * as REGEDIT4 text. Lookups go through normalized(), while each key also keeps the spelling it was
 * created with, for output. createKey() adds missing ancestors, and the sort order puts a key
 * directly before its subtree, which subkeys() and deleteTree() walk as one stretch. parse() and
 * merge() add content through createKey() and setValue(), so the same path rules hold there.
 */
#include "platform/com/RegistryFile.h"

#include <algorithm>

namespace Com {

namespace {

// Sorts below every byte a valid path may hold, so nothing falls between a key and its subtree.
// With "\" itself, "a!b" would sort between "a" and "a\b".
constexpr char kTreeSeparator = '\x01';  // stands for "\" in normalized paths

// Independent of the locale; bytes above 0x7F stay as they are.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && (isBlank(line.front()))) line.remove_prefix(1);
  while (!line.empty() && (isBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the closing quote.
std::optional<std::string> readQuoted(std::string_view text, std::size_t& pos) {
  if (pos >= text.size() || text[pos] != '"') return std::nullopt;
  std::string out;
  for (++pos; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c == '\\' && pos + 1 < text.size()) {
      // Apart from n and r, an escaped character stands for itself, so \" adds a quote without
      // ending the string.
      const char next = text[++pos];
      out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    } else {
      out += c;
    }
  }
  // The text ran out before a closing quote.
  return std::nullopt;
}

// The inverse of readQuoted(). Line breaks must be escaped because parse() splits the text into
// lines before it looks at quotes.
void writeQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  out += '"';
}

// One 'name=value' line: @="data" or "name"="data".
std::optional<RegistryFile::Value> parseValueLine(std::string_view line) {
  RegistryFile::Value value;
  std::size_t pos = 0;
  // The line must not be empty, which parse() ensures. "@" leaves the name empty, and that is how
  // the default value is stored.
  if (line.front() == '@') {
    pos = 1;
  } else {
    std::optional<std::string> name = readQuoted(line, pos);
    if (!name) return std::nullopt;
    value.name = std::move(*name);
  }
  while (pos < line.size() && isBlank(line[pos])) ++pos;
  if (pos >= line.size() || line[pos] != '=') return std::nullopt;
  ++pos;
  while (pos < line.size() && isBlank(line[pos])) ++pos;
  std::optional<std::string> data = readQuoted(line, pos);
  if (!data) return std::nullopt;
  // Anything but blanks after the data rejects the whole line.
  if (!trimmed(line.substr(pos)).empty()) return std::nullopt;
  value.data = std::move(*data);
  return value;
}

}  // namespace

// Keeps out what the map or the text form could not carry: control characters (the separator byte
// among them), brackets, which mark key lines, and empty components.
bool RegistryFile::validKeyPath(std::string_view path) {
  if (path.empty() || path.front() == '\\' || path.back() == '\\') return false;
  char previous = 0;
  for (const char c : path) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '[' || c == ']') return false;
    if (c == '\\' && previous == '\\') return false;
    previous = c;
  }
  return true;
}

// Replaces byte for byte, so an offset in the normalized path is valid in the original spelling
// too; subkeys() relies on that.
std::string RegistryFile::normalized(std::string_view path) {
  std::string out(path);
  for (char& c : out) c = c == '\\' ? kTreeSeparator : lowerAscii(c);
  return out;
}

RegistryFile::Key* RegistryFile::find(std::string_view path) {
  const auto it = keys_.find(normalized(path));
  return it == keys_.end() ? nullptr : &it->second;
}

const RegistryFile::Key* RegistryFile::find(std::string_view path) const {
  const auto it = keys_.find(normalized(path));
  return it == keys_.end() ? nullptr : &it->second;
}

bool RegistryFile::hasKey(std::string_view path) const { return find(path) != nullptr; }

bool RegistryFile::createKey(std::string_view path) {
  if (!validKeyPath(path)) return false;
  std::size_t end = 0;
  // Goes from the top down: "A\B\C" makes "A", "A\B" and "A\B\C". In the last round end is npos
  // and the prefix is the whole path. Keys already there keep their spelling and values.
  while (true) {
    end = path.find('\\', end);
    const std::string_view prefix = path.substr(0, end);
    const std::string key = normalized(prefix);
    if (!keys_.count(key)) keys_.emplace(key, Key{std::string(prefix), {}});
    if (end == std::string_view::npos) return true;
    ++end;
  }
}

bool RegistryFile::setValue(std::string_view path, std::string_view name, std::string_view data) {
  if (!createKey(path)) return false;
  // Not null, since createKey() has just succeeded.
  Key* key = find(path);
  for (Value& v : key->values) {
    if (sameName(v.name, name)) {
      // Only the data changes; the value keeps its place and the spelling of its name.
      v.data = std::string(data);
      return true;
    }
  }
  key->values.push_back(Value{std::string(name), std::string(data)});
  return true;
}

// A missing key and a missing value both give nullopt, while empty data gives an empty string.
std::optional<std::string> RegistryFile::value(std::string_view path, std::string_view name) const {
  const Key* key = find(path);
  if (!key) return std::nullopt;
  for (const Value& v : key->values) {
    if (sameName(v.name, name)) return v.data;
  }
  return std::nullopt;
}

std::vector<RegistryFile::Value> RegistryFile::values(std::string_view path) const {
  const Key* key = find(path);
  return key ? key->values : std::vector<Value>{};
}

std::vector<std::string> RegistryFile::subkeys(std::string_view path) const {
  std::vector<std::string> out;
  const std::string prefix = normalized(path) + kTreeSeparator;
  for (auto it = keys_.lower_bound(prefix); it != keys_.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    // Another separator after the prefix means a deeper descendant, not a direct child.
    if (it->first.find(kTreeSeparator, prefix.size()) != std::string::npos) continue;
    out.push_back(it->second.path.substr(prefix.size()));
  }
  return out;
}

std::vector<std::string> RegistryFile::keyPaths() const {
  std::vector<std::string> out;
  out.reserve(keys_.size());
  for (const auto& [_, key] : keys_) out.push_back(key.path);
  return out;
}

bool RegistryFile::deleteTree(std::string_view path) {
  const std::string key = normalized(path);
  const auto first = keys_.find(key);
  if (first == keys_.end()) return false;
  // The separator at the end spares siblings: deleting "ab" takes "ab\c" but leaves "abc".
  const std::string prefix = key + kTreeSeparator;
  auto last = std::next(first);
  while (last != keys_.end() && last->first.compare(0, prefix.size(), prefix) == 0) ++last;
  keys_.erase(first, last);
  return true;
}

// For a value in both, the other file's data wins; values found only here stay.
void RegistryFile::merge(const RegistryFile& other) {
  for (const auto& [_, key] : other.keys_) {
    // Needed on its own so that keys without values are carried over too.
    createKey(key.path);
    for (const Value& v : key.values) setValue(key.path, v.name, v.data);
  }
}

// Compares the written text, so letter case and the order of values count here, although lookups
// ignore case.
bool operator==(const RegistryFile& a, const RegistryFile& b) { return a.serialize() == b.serialize(); }

// Lines that do not parse are skipped without a report. The REGEDIT4 heading is skipped as well,
// as it starts neither a key nor a value.
RegistryFile RegistryFile::parse(std::string_view text) {
  RegistryFile file;
  std::optional<std::string> current;  // the key later values belong to
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.rfind(']');
      // Reset before the new key is checked, so values below a malformed key line are dropped
      // instead of landing in the previous key.
      current.reset();
      if (close == std::string_view::npos || close != line.size() - 1) continue;
      const std::string_view path = line.substr(1, close - 1);
      if (file.createKey(path)) current = std::string(path);
      continue;
    }
    if (!current || (line.front() != '@' && line.front() != '"')) continue;
    if (std::optional<Value> v = parseValueLine(line)) file.setValue(*current, v->name, v->data);
  }
  return file;
}

// Keys come out in map order, a parent before its children, and values in the order they were
// added.
std::string RegistryFile::serialize() const {
  std::string out = "REGEDIT4\n";
  for (const auto& [_, key] : keys_) {
    out += "\n[";
    out += key.path;
    out += "]\n";
    for (const Value& v : key.values) {
      if (v.name.empty()) {
        out += '@';
      } else {
        writeQuoted(out, v.name);
      }
      out += '=';
      writeQuoted(out, v.data);
      out += "\n";
    }
  }
  return out;
}

}  // namespace Com
