#pragma once

// The wave player proper, on Qt Multimedia, lives in a module of the program folder that the
// client loads on its first sound, so its start never loads Multimedia, the sound server's
// client library and the codecs.
namespace WaveModule {

inline constexpr char kFileName[] = "veltro-sound.so";
inline constexpr char kEntryPoint[] = "veltroPlayWave";
// Plays the wave file whose path is path16 (UTF-16, length code units) and returns at once.
using Entry = void (*)(const char16_t* path16, long long length);

}  // namespace WaveModule
