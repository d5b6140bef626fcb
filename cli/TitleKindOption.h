#pragma once

#include <optional>

#include <QString>

// The --type option of the commands about titles (split, describe): the kind of title by its
// number, exactly "1" (music), "2" (films) or "3" (software).
namespace Cli {

inline const QString kTitleKindProblem = QStringLiteral("--type must be 1 (music), 2 (films) or 3 (software)");

// The number given; none when the option is missing or not one of those.
std::optional<int> titleKindOption(const std::optional<QString>& value);

}  // namespace Cli
