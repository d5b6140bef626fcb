/*
 * Accepts the option's text only as one exact digit, so " 2" or "02" gives nothing.
 */
#include "cli/TitleKindOption.h"

namespace Cli {

std::optional<int> titleKindOption(const std::optional<QString>& value) {
  if (!value) return std::nullopt;
  if (*value != QLatin1String("1") && *value != QLatin1String("2") && *value != QLatin1String("3")) return std::nullopt;
  return value->toInt();
}

}  // namespace Cli
