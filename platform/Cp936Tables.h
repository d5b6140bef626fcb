#pragma once

#include <cstdint>

// The code page 936 tables, generated at build time (platform/Cp936TableGen.cpp).
namespace Cp936Tables {

constexpr std::uint16_t kUnmapped = 0xFFFF;  // no GBK code ends in a 0xFF byte

// UTF-16 unit -> byte, or lead << 8 | trail; kUnmapped where the code page has no character.
extern const std::uint16_t kToCode[65536];
// Byte or lead << 8 | trail -> UTF-16 unit; U+FFFD where the code reads as nothing.
extern const char16_t kToUnicode[65536];

}  // namespace Cp936Tables
