#include "digest/MD5I.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/md5/Md5Core.h"
#include "digest/DigestorModule.h"

namespace {

constexpr std::uint32_t kBlockSize = 2168;
constexpr std::uint32_t kHeadSize = 2048;
constexpr std::uint32_t kMiddleSize = 64;
constexpr std::uint32_t kTailSize = 56;
constexpr std::uint32_t kTailPlace = 64;  // the tail lands over head bytes 64-119

// The path arrives in code page 936; file names here are UTF-8.
bool pathFromCp936(const char* cp936, std::string& out) {
  iconv_t cd = ::iconv_open("UTF-8", "CP936");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input(cp936);
  out.assign(input.size() * 3 + 4, '\0');
  char* in = input.data();
  char* to = out.data();
  std::size_t inLeft = input.size();
  std::size_t outLeft = out.size();
  const bool ok = ::iconv(cd, &in, &inLeft, &to, &outLeft) != std::size_t(-1) && inLeft == 0;
  ::iconv_close(cd);
  out.resize(out.size() - outLeft);
  return ok;
}

class File {
 public:
  explicit File(int fd) : fd_(fd) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Reads up to count bytes into to; the number read (short only at the end of the file), or -1.
// The first read is made even for zero bytes, so a descriptor that cannot be read at all fails.
long readInto(int fd, std::uint8_t* to, std::uint32_t count) {
  std::uint32_t got = 0;
  do {
    const ssize_t n = ::read(fd, to + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += std::uint32_t(n);
  } while (got < count);
  return long(got);
}

// The tag digits: lower-case hexadecimal, digest byte 0 first, with a byte 0xCC written "30".
void writeTag(const Md5Core::Words& digest, char* out) {
  std::string hex = Md5Core::toHex(digest, false);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    if (hex.compare(i, 2, "cc") == 0) hex.replace(i, 2, "30");
  }
  std::memcpy(out, hex.data(), 32);
  out[32] = '\0';
}

// The sample every client shares: the whole file up to 2168 bytes; beyond that the first 2048
// bytes, 64 from the middle at block bytes 2048-2111, and the last 56 bytes over head bytes
// 64-119. The length is the file size's low 32 bits and the middle offset a signed 32-bit value,
// so a client that read the size in full would disagree with every other one.
bool sampleFile(int fd, std::uint8_t (&block)[kBlockSize], std::uint32_t& digested) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  const std::uint32_t length = std::uint32_t(std::uint64_t(info.st_size));
  if (length <= kBlockSize) {
    const long n = readInto(fd, block, length);
    if (n < 0) return false;
    digested = std::uint32_t(n);
    return true;
  }
  const long head = readInto(fd, block, kHeadSize);
  if (head < 0) return false;
  const std::int32_t middle = std::int32_t(kHeadSize + (length - kBlockSize) / 2);
  if (middle < 0 || ::lseek(fd, off_t(middle), SEEK_SET) < 0) return false;
  const long mid = readInto(fd, block + kHeadSize, kMiddleSize);
  if (mid < 0) return false;
  if (::lseek(fd, -off_t(kTailSize), SEEK_END) < 0) return false;
  const long tail = readInto(fd, block + kTailPlace, kTailSize);
  if (tail < 0) return false;
  digested = std::uint32_t(head + mid + tail);
  return true;
}

}  // namespace

MD5I::MD5I() { DigestorModule::objectCreated(); }

MD5I::~MD5I() { DigestorModule::objectDestroyed(); }

Com::HRESULT MD5I::QueryInterface(const Com::Guid& iid, void** object) {
  if (!object) return Com::E_POINTER;
  if (iid == Com::IID_IUnknown || iid == Com::IID_IDispatch || iid == Digestor::IID_IMD5I) {
    *object = static_cast<IMD5I*>(this);
    AddRef();
    return Com::S_OK;
  }
  *object = nullptr;
  return Com::E_NOINTERFACE;
}

std::uint32_t MD5I::AddRef() { return ++references_; }

std::uint32_t MD5I::Release() {
  const std::uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

Com::HRESULT MD5I::GetTypeInfoCount(std::uint32_t* count) {
  if (!count) return Com::E_POINTER;
  *count = 0;  // the type library travels as a resource; no type information objects
  return Com::S_OK;
}

Com::HRESULT MD5I::GetTypeInfo(std::uint32_t, std::uint32_t, void** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return Com::DISP_E_BADINDEX;
}

Com::HRESULT MD5I::GetIDsOfNames(const Com::Guid& iid, const char16_t* const* names, std::uint32_t nameCount,
                                 std::uint32_t, Com::DispId* ids) {
  if (iid != Com::IID_NULL) return Com::DISP_E_UNKNOWNINTERFACE;
  if (!names || !ids || nameCount == 0) return Com::E_INVALIDARG;
  // The member first, then the names of its parameters; names match without regard to case.
  static const std::u16string kMember = u"getfilemd5";
  static const std::u16string kParameters[] = {u"lpszfilepath", u"lpszmd5"};
  auto lower = [](const char16_t* name) {
    std::u16string out = name ? name : u"";
    for (char16_t& c : out) c = (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
    return out;
  };
  const bool memberKnown = lower(names[0]) == kMember;
  ids[0] = memberKnown ? Digestor::DISPID_GetFileMD5 : Com::DISPID_UNKNOWN;
  bool allKnown = memberKnown;
  for (std::uint32_t i = 1; i < nameCount; ++i) {
    ids[i] = Com::DISPID_UNKNOWN;
    const std::u16string name = lower(names[i]);
    for (Com::DispId p = 0; p < 2; ++p) {
      if (memberKnown && name == kParameters[p]) ids[i] = p;
    }
    allKnown = allKnown && ids[i] != Com::DISPID_UNKNOWN;
  }
  return allKnown ? Com::S_OK : Com::DISP_E_UNKNOWNNAME;
}

Com::HRESULT MD5I::Invoke(Com::DispId member, const Com::Guid& iid, std::uint32_t, std::uint16_t flags,
                          Com::DispParams* params, Com::Variant* result, Com::ExcepInfo* exception,
                          std::uint32_t* argError) {
  if (iid != Com::IID_NULL) return Com::DISP_E_UNKNOWNINTERFACE;
  if (member != Digestor::DISPID_GetFileMD5 || !(flags & Com::DISPATCH_METHOD)) return Com::DISP_E_MEMBERNOTFOUND;
  if (!params) return Com::E_INVALIDARG;
  if (params->namedArgCount != 0) return Com::DISP_E_NONAMEDARGS;
  if (params->argCount != 2 || !params->args) return Com::DISP_E_BADPARAMCOUNT;
  // Arguments come last first: args[1] is the path, args[0] the buffer.
  for (std::uint32_t i = 0; i < 2; ++i) {
    if (params->args[i].type != Com::VarType::LpStr) {
      if (argError) *argError = i;
      return Com::DISP_E_TYPEMISMATCH;
    }
  }
  if (result) *result = Com::Variant{};
  const Com::HRESULT hr = GetFileMD5(params->args[1].lpstr, params->args[0].lpstr);
  if (Com::succeeded(hr)) return hr;
  if (exception) exception->scode = hr;
  return Com::DISP_E_EXCEPTION;
}

Com::HRESULT MD5I::GetFileMD5(char* lpszFilePath, char* lpszMD5) {
  if (!lpszFilePath || !lpszMD5) return Com::E_FAIL;
  try {
    std::string path;
    if (!pathFromCp936(lpszFilePath, path)) return Com::E_FAIL;
    // Opened for reading only, so a file another program is writing can be tagged; without
    // blocking, so a named pipe cannot hold the caller up.
    const File file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.fd() < 0) return Com::E_FAIL;
    std::uint8_t block[kBlockSize] = {};
    std::uint32_t digested = 0;
    if (!sampleFile(file.fd(), block, digested)) return Com::E_FAIL;
    writeTag(Md5Core::digestBytes(block, digested), lpszMD5);
    return Com::S_OK;
  } catch (...) { return Com::E_FAIL; }
}
