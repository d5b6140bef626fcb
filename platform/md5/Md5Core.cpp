#include "platform/md5/Md5Core.h"

namespace {

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShift[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                            14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                            4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void compress(Md5Core::Words& state, const std::uint32_t* block) {
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    const std::uint32_t next = b + rotl(a + f + kSine[i] + block[g], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

constexpr Md5Core::Words kInitial = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

}  // namespace

namespace Md5Core {

Words digestWords(const std::vector<std::uint32_t>& words) {
  Words state = kInitial;
  for (std::size_t i = 0; i + 16 <= words.size(); i += 16) compress(state, words.data() + i);
  return state;
}

Words digestBytes(const std::uint8_t* data, std::size_t size) {
  const std::size_t wordCount = ((size + 8) / 64 + 1) * 16;
  std::vector<std::uint32_t> words(wordCount, 0);
  for (std::size_t k = 0; k < size; ++k) words[k / 4] |= std::uint32_t(data[k]) << (8 * (k % 4));
  words[size / 4] |= 0x80u << (8 * (size % 4));
  const std::uint64_t bits = std::uint64_t(size) * 8;
  words[wordCount - 2] = std::uint32_t(bits);
  words[wordCount - 1] = std::uint32_t(bits >> 32);
  return digestWords(words);
}

std::string toHex(const Words& digest, bool upperCase, int firstWord, int wordCount) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(std::size_t(wordCount) * 8);
  for (int w = firstWord; w < firstWord + wordCount; ++w) {
    for (int byte = 0; byte < 4; ++byte) {
      const unsigned v = (digest[std::size_t(w)] >> (8 * byte)) & 0xFF;
      out += digits[v >> 4];
      out += digits[v & 0xF];
    }
  }
  return out;
}

}  // namespace Md5Core
