#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Com {

// A 128-bit class, interface or library identifier in its usual four fields.
struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case, the form the registry holds.
  std::string toString() const;

  // Accepts that form in either case, with or without the braces; anything else is nullopt.
  static std::optional<Guid> parse(std::string_view text);

  friend bool operator==(const Guid&, const Guid&) = default;
};

inline constexpr Guid IID_NULL{};

}  // namespace Com
