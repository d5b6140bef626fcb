#pragma once

// The windows' designs name the faces "宋体" and "Tahoma"; this maps them to installed faces
// that hold the same characters (the CJK faces from Debian's Noto and WenQuanYi packages), so
// every Chinese label renders. Call once after the application object exists.
namespace Fonts {

void installSubstitutions();

// Looks the windows' faces up on a thread of its own (WorkAhead), so that the interface thread finds them matched, with
// their fallbacks, in the shared font database. The faces themselves are loaded by each thread that draws with them.
void lookUpAhead();

}  // namespace Fonts
