#include "platform/AtomicFile.h"

#include <cerrno>
#include <utility>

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

void syncFolderOf(const std::string& path) {
  // The rename itself lasts only once the folder is synced; the new file is in place either way.
  const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace

Stream::Stream(std::string target, std::string temporary, Access access)
    : target_(std::move(target)),
      temporary_(std::move(temporary)),
      generatedName_(temporary_.empty()),
      access_(access) {}

Stream::~Stream() {
  close();
  if (generatedName_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void Stream::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int Stream::begin() {
  close();
  if (generatedName_) {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_ = target_ + ".XXXXXX";
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
      temporary_.clear();
      return errno;
    }
  } else {
    // A link planted under the known name is not followed.
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode_t(access_));
    if (fd_ < 0) return errno;
  }
  if (::fchmod(fd_, mode_t(access_)) != 0) return errno;
  return 0;
}

int Stream::write(std::string_view bytes) { return fd_ < 0 ? EBADF : writeAll(fd_, bytes); }

int Stream::finish() {
  if (fd_ < 0) return EBADF;
  int error = ::fsync(fd_) == 0 ? 0 : errno;
  // A close can report a write the sync did not (network file systems).
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  return error;
}

int Stream::commit() {
  if (fd_ >= 0 || temporary_.empty()) return EBADF;  // not finished
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return errno;
  if (generatedName_) temporary_.clear();
  syncFolderOf(target_);
  return 0;
}

void Stream::discard() {
  close();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  if (generatedName_) temporary_.clear();
}

int replace(const std::string& path, const std::vector<std::string_view>& parts, Access access) {
  // Small parts are gathered into pieces of kPiece bytes, so a file of many small parts costs
  // few system calls; each piece's write is checked as it goes.
  constexpr std::size_t kPiece = 64 * 1024;
  Stream stream(path, {}, access);
  int error = stream.begin();
  std::string gathered;
  gathered.reserve(kPiece);
  for (auto part = parts.begin(); error == 0 && part != parts.end(); ++part) {
    if (gathered.size() + part->size() > kPiece && !gathered.empty()) {
      error = stream.write(gathered);
      gathered.clear();
    }
    if (error != 0) break;
    if (part->size() >= kPiece) error = stream.write(*part);
    else gathered.append(*part);
  }
  if (error == 0) error = stream.write(gathered);
  if (error == 0) error = stream.finish();
  if (error == 0) error = stream.commit();
  if (error != 0) stream.discard();
  return error;
}

}  // namespace AtomicFile
