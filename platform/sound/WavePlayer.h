#pragma once

#include <QString>

namespace WavePlayer {

// Starts playing a wave file and returns at once. A file that cannot be played plays nothing.
void play(const QString& path);

}  // namespace WavePlayer
