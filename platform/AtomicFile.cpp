#include "platform/AtomicFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(std::size_t(n));
  }
  return 0;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The temporary file's content and mode, checked at each step. Small parts are gathered into
// pieces of kPiece bytes, so a file of many small parts costs few system calls; each piece's
// write is checked as it goes.
int fill(int fd, const std::vector<std::string_view>& parts, Access access) {
  constexpr std::size_t kPiece = 64 * 1024;
  if (::fchmod(fd, mode_t(access)) != 0) return errno;
  std::string gathered;
  gathered.reserve(kPiece);
  for (const std::string_view part : parts) {
    if (gathered.size() + part.size() > kPiece && !gathered.empty()) {
      if (const int error = writeAll(fd, gathered)) return error;
      gathered.clear();
    }
    if (part.size() >= kPiece) {
      if (const int error = writeAll(fd, part)) return error;
    } else {
      gathered.append(part);
    }
  }
  if (const int error = writeAll(fd, gathered)) return error;
  if (::fsync(fd) != 0) return errno;
  return 0;
}

}  // namespace

int replace(const std::string& path, const std::vector<std::string_view>& parts, Access access) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  int error = fill(fd, parts, access);
  // A close can report a write the sync did not (network file systems).
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  // The rename itself lasts only once the folder is synced; the new file is in place either way.
  const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return 0;
}

}  // namespace AtomicFile
