/*
 * Derives the folder from environment variables alone, reading them anew on each call and creating
 * nothing on disk.
 */
#include "platform/com/WindowsFolder.h"

#include <cstdlib>
#include <filesystem>

namespace Com {

namespace {

// An unset variable and an empty one both come back as "", so callers treat them alike.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// Lexically cleaned, no trailing separator except for the root itself.
std::string cleaned(const std::filesystem::path& path) {
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string homeFolder() {
  const std::string home = environment("HOME");
  return home.empty() ? std::string("/") : cleaned(home);
}

}  // namespace

std::string windowsFolder() {
  const std::string windir = environment("VELTRO_WINDIR");
  if (!windir.empty()) {
    std::error_code error;
    // A relative override counts from the current directory: "win/" in /tmp gives /tmp/win.
    const std::filesystem::path absolute = std::filesystem::absolute(windir, error);
    return cleaned(error ? std::filesystem::path(windir) : absolute);
  }
  const std::string data = environment("XDG_DATA_HOME");
  // A relative value is passed over, and the home folder decides.
  if (!data.empty() && data.front() == '/') return data + "/VELTRO";
  return homeFolder() + "/.local/share/VELTRO";
}

std::string classesFilePath() { return windowsFolder() + "/classes.reg"; }

}  // namespace Com
