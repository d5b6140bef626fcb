#pragma once

#include <QLatin1String>

// The client's version as a literal, for the version mark the client carries in its bytes.
#define VELTRO_APP_VERSION "2.0.107"

namespace Variable {

// The client's version, in a header of its own so that a program without the core (veltroctl's
// launcher) prints the same text as AppVersion.
inline constexpr QLatin1String AppVersionText(VELTRO_APP_VERSION);

}  // namespace Variable
