#pragma once

// The windows' designs name the faces "宋体" and "Tahoma"; this maps them to installed faces
// that hold the same characters (the CJK faces from Debian's Noto and WenQuanYi packages), so
// every Chinese label renders. Call once after the application object exists.
namespace Fonts {

void installSubstitutions();

}  // namespace Fonts
