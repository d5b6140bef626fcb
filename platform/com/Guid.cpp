/*
 * Converts a Guid to and from text at fixed digit positions. Both directions treat a field as a
 * number, high digit first, so the text does not depend on the machine's byte order. parse()
 * checks the length before anything else, which lets readHex() index without bounds checks of its
 * own.
 */
#include "platform/com/Guid.h"

namespace Com {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads count hex digits from text at pos into value; false on any other character.
bool readHex(std::string_view text, std::size_t pos, std::size_t count, std::uint64_t& value) {
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int v = hexValue(text[pos + i]);
    if (v < 0) return false;
    // "1F" gives 1, then 1 * 16 + 15 = 31.
    value = value << 4 | std::uint64_t(v);
  }
  return true;
}

}  // namespace

std::string Guid::toString() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "{";
  auto put = [&out](std::uint64_t value, int digits) {
    // Counting down from the top digit keeps leading zeros: 0x2A in 4 digits uses shifts 12, 8, 4,
    // 0 and gives "002A".
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
  };
  put(data1, 8);
  out += '-';
  put(data2, 4);
  out += '-';
  put(data3, 4);
  out += '-';
  put(data4[0], 2);
  put(data4[1], 2);
  out += '-';
  for (int i = 2; i < 8; ++i) put(data4[std::size_t(i)], 2);
  out += '}';
  return out;
}

std::optional<Guid> Guid::parse(std::string_view text) {
  if (text.size() == 38) {
    if (text.front() != '{' || text.back() != '}') return std::nullopt;
    // Without the braces, the offsets below fit both forms.
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return std::nullopt;
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return std::nullopt;
  Guid g;
  std::uint64_t v = 0;
  if (!readHex(text, 0, 8, v)) return std::nullopt;
  g.data1 = std::uint32_t(v);
  if (!readHex(text, 9, 4, v)) return std::nullopt;
  g.data2 = std::uint16_t(v);
  if (!readHex(text, 14, 4, v)) return std::nullopt;
  g.data3 = std::uint16_t(v);
  if (!readHex(text, 19, 2, v)) return std::nullopt;
  g.data4[0] = std::uint8_t(v);
  if (!readHex(text, 21, 2, v)) return std::nullopt;
  g.data4[1] = std::uint8_t(v);
  for (std::size_t i = 0; i < 6; ++i) {
    if (!readHex(text, 24 + 2 * i, 2, v)) return std::nullopt;
    g.data4[2 + i] = std::uint8_t(v);
  }
  return g;
}

}  // namespace Com
