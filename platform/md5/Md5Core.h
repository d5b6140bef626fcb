#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The MD5 compression of RFC 1321 over 32-bit message words. The text digest builds its own
// words from characters; the file tag builds them from bytes. Both end up here.
namespace Md5Core {

using Words = std::array<std::uint32_t, 4>;  // A, B, C, D

// Runs the compression over words (a multiple of 16) from the standard initial state.
Words digestWords(const std::vector<std::uint32_t>& words);

// The standard MD5 of a byte string (RFC 1321 padding).
Words digestBytes(const std::uint8_t* data, std::size_t size);

// Hexadecimal form: each word's bytes from lowest to highest, two digits each.
std::string toHex(const Words& digest, bool upperCase, int firstWord = 0, int wordCount = 4);

}  // namespace Md5Core
