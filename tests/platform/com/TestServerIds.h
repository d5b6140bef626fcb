#pragma once

#include "platform/com/Guid.h"

// The class of the test server library.
namespace TestServer {

inline constexpr Com::Guid kClsid{0x3C5D7A10, 0x9B2E, 0x4F61, {0x8D, 0x42, 0x15, 0xA7, 0xC3, 0x90, 0x6E, 0x2B}};
inline constexpr const char* kProgId = "VeltroTest.Server";

}  // namespace TestServer
