// regsvr32 [/s] [/u] PATH...: loads each server library and calls its DllRegisterServer (or
// DllUnregisterServer with /u). Without /s one line says what happened; with /s nothing is
// printed. Exit status: 0 success, 1 bad arguments, 3 the library would not load, 4 it lacks the
// entry point, 5 the entry point reported a failure.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "platform/com/HResult.h"

namespace {

enum Exit : int { Success = 0, BadArguments = 1, LoadFailed = 3, EntryMissing = 4, CallFailed = 5 };

struct Options {
  bool silent = false;
  bool unregister = false;
  std::vector<std::string> paths;
};

// A switch is "/x" or "-x" with one letter, in either case; everything else names a library.
bool parse(int argc, char** argv, Options& options, std::string& problem) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const bool isSwitch =
        word.size() == 2 && (word[0] == '/' || word[0] == '-') && std::isalpha(static_cast<unsigned char>(word[1]));
    if (!isSwitch) {
      options.paths.push_back(word);
      continue;
    }
    const char letter = char(std::tolower(static_cast<unsigned char>(word[1])));
    if (letter == 's') options.silent = true;
    else if (letter == 'u') options.unregister = true;
    else problem = "unknown switch " + word;
  }
  if (problem.empty() && options.paths.empty()) problem = "no library given";
  return problem.empty();
}

// dlopen searches the library path for a bare name, and the server records the path it was
// loaded from: so always hand it an absolute one.
std::string absolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

int process(const std::string& given, const Options& options) {
  const std::string path = absolutePath(given);
  const char* entry = options.unregister ? "DllUnregisterServer" : "DllRegisterServer";
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    if (!options.silent) std::fprintf(stderr, "LoadLibrary(\"%s\") failed: %s\n", path.c_str(), ::dlerror());
    return LoadFailed;
  }
  using EntryPoint = Com::HRESULT (*)();
  const auto call = reinterpret_cast<EntryPoint>(::dlsym(library, entry));
  if (!call) {
    if (!options.silent) {
      std::fprintf(stderr, "%s was loaded, but the %s entry point was not found.\n", path.c_str(), entry);
    }
    ::dlclose(library);
    return EntryMissing;
  }
  const Com::HRESULT hr = call();
  ::dlclose(library);
  if (Com::failed(hr)) {
    if (!options.silent) {
      std::fprintf(stderr, "%s in %s failed. Return code was: 0x%08X\n", entry, path.c_str(), unsigned(hr));
    }
    return CallFailed;
  }
  if (!options.silent) std::printf("%s in %s succeeded.\n", entry, path.c_str());
  return Success;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string problem;
  if (!parse(argc, argv, options, problem)) {
    if (!options.silent) std::fprintf(stderr, "regsvr32: %s (usage: regsvr32 [/s] [/u] PATH)\n", problem.c_str());
    return BadArguments;
  }
  for (const std::string& path : options.paths) {
    const int status = process(path, options);
    if (status != Success) return status;
  }
  return Success;
}
