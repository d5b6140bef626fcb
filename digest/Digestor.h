#pragma once

#include "platform/com/IDispatch.h"

// The digest server's type description: what its clients bind to early (the class, the
// interface and its one method) and the identifiers its registration writes.
namespace Digestor {

inline constexpr Com::Guid CLSID_MD5I{0xAE6E6277, 0xCED1, 0x4E63, {0xBC, 0xFB, 0xD9, 0x6D, 0x44, 0xD3, 0xDD, 0x10}};
inline constexpr Com::Guid IID_IMD5I{0xE82FBD2A, 0x349A, 0x47BB, {0x9A, 0xDE, 0x8E, 0x02, 0x1B, 0xBE, 0x4E, 0x66}};
inline constexpr Com::Guid LIBID_DIGESTORLib{
    0xFDB5917B, 0xA7C1, 0x48BB, {0x9B, 0xCA, 0xEB, 0x20, 0x41, 0x8B, 0xB0, 0x11}};

inline constexpr const char* kProgId = "Digestor.MD5I.1";
inline constexpr const char* kVersionIndependentProgId = "Digestor.MD5I";

inline constexpr Com::DispId DISPID_GetFileMD5 = 1;

}  // namespace Digestor

// Dual interface of class MD5I: GetFileMD5 is the first method after IDispatch's.
class IMD5I : public Com::IDispatch {
 public:
  // lpszFilePath: a zero-terminated code page 936 path. lpszMD5: at least 33 bytes; receives the
  // 32 tag digits and a zero byte on S_OK, and is left as it was on E_FAIL.
  virtual Com::HRESULT GetFileMD5(char* lpszFilePath, char* lpszMD5) = 0;

 protected:
  ~IMD5I() = default;
};
