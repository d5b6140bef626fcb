#include "platform/com/RegistryStore.h"

#include <cerrno>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/com/WindowsFolder.h"

namespace Com {

namespace {

// Closes a descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports whether the close succeeded.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// nullopt on a read error; an empty string for a missing file.
std::optional<std::string> readWhole(const std::string& path) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
  std::string content;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return content;
    content.append(buffer, std::size_t(n));
  }
}

std::string folderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? std::string(".") : folder;
}

}  // namespace

RegistryStore::RegistryStore(std::string filePath) : path_(std::move(filePath)) {}

RegistryStore RegistryStore::standard() { return RegistryStore(classesFilePath()); }

std::optional<RegistryFile> RegistryStore::read() const {
  const std::optional<std::string> content = readWhole(path_);
  if (!content) return std::nullopt;
  return RegistryFile::parse(*content);
}

bool RegistryStore::update(const std::function<bool(RegistryFile&)>& change) const {
  std::error_code error;
  std::filesystem::create_directories(folderOf(path_), error);
  // Another registration takes moments; this one waits for it however long, as the system's
  // registration tool would.
  FileLock lock(path_ + ".lock");
  if (lock.lock(FileLock::Wait::noLimit()) != FileLock::Result::Held) return false;
  // The lock goes at the end of the scope, after the new file is in place.
  std::optional<RegistryFile> file = read();
  if (!file) return false;
  if (!change(*file)) return true;
  return AtomicFile::replace(path_, file->serialize(), AtomicFile::Access::Private) == 0;
}

}  // namespace Com
