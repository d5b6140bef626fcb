#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/com/RegistryFile.h"

namespace Com {

// The registry file on disk. Readers see either the old or the new content, never a mix: every
// write goes to a temporary file that is synced and renamed over the old one. Writers take an
// exclusive lock on "<file>.lock" around read-modify-write, so two registrations running at once
// (two regsvr32 processes) both land.
class RegistryStore {
 public:
  explicit RegistryStore(std::string filePath);
  // The per-user classes registry, classesFilePath().
  static RegistryStore standard();

  const std::string& path() const { return path_; }

  // A missing file is an empty registry; a file that exists but cannot be read is nullopt.
  std::optional<RegistryFile> read() const;

  // Runs change on the current content under the lock; when change reports that it changed
  // something (returns true), writes the result. False when the file could not be read or
  // writing failed; the old file is then left as it was.
  bool update(const std::function<bool(RegistryFile&)>& change) const;

 private:
  std::string path_;
};

}  // namespace Com
