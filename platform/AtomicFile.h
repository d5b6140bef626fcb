#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Replacing a file whole so that no failure (a full disk, a crash, a lost power) leaves it empty
// or half written: the bytes go into a temporary file beside it, every write, the sync and the
// close are checked, and only then is it renamed over the old file and the folder synced. A
// buffered writer can lose its last flush after every write succeeded; here nothing is buffered.
// Standard library only, so the component layer and the digest server can use it too.
namespace AtomicFile {

// The mode of the new file, whatever the umask.
enum class Access : unsigned { Private = 0600, Shared = 0644, Program = 0755 };

// 0 when path now holds exactly the parts, one after the other; otherwise the errno of the step
// that failed, and the old file (or its absence) is as it was.
int replace(const std::string& path, const std::vector<std::string_view>& parts, Access access);
inline int replace(const std::string& path, std::string_view bytes, Access access) {
  return replace(path, std::vector<std::string_view>{bytes}, access);
}

}  // namespace AtomicFile
