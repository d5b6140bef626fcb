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

// The same steps for a file written piece by piece as it arrives (a download), where the whole
// never sits in memory. begin() creates the temporary file empty (given a name, that one; else a
// fresh name beside the target), write() appends, finish() syncs and closes it, commit() renames
// it over the target and syncs the folder. Each returns 0 or the errno of what failed. The target
// is untouched until commit(); a temporary file that was never finished is removed by discard(),
// by a failed step of replace(), or (with a generated name) when the writer goes.
class Stream {
 public:
  Stream(std::string target, std::string temporary, Access access);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  int begin();
  int write(std::string_view bytes);
  int finish();
  int commit();
  void discard();

  // The open temporary file's descriptor (for write-back hints), -1 when none is open.
  int descriptor() const { return fd_; }
  const std::string& temporaryPath() const { return temporary_; }

 private:
  void close();

  std::string target_;
  std::string temporary_;
  bool generatedName_;
  Access access_;
  int fd_ = -1;
};

// 0 when path now holds exactly the parts, one after the other; otherwise the errno of the step
// that failed, and the old file (or its absence) is as it was.
int replace(const std::string& path, const std::vector<std::string_view>& parts, Access access);
inline int replace(const std::string& path, std::string_view bytes, Access access) {
  return replace(path, std::vector<std::string_view>{bytes}, access);
}

}  // namespace AtomicFile
