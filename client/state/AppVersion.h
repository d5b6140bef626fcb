#pragma once

#include <QLatin1String>

namespace Variable {

// The client's version, in a header of its own so that a program without the core (veltroctl's
// launcher) prints the same text as AppVersion.
inline constexpr QLatin1String AppVersionText("2.0.107");

}  // namespace Variable
