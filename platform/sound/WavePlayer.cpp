#include "platform/sound/WavePlayer.h"

#include <QCoreApplication>
#include <QSoundEffect>
#include <QUrl>

namespace WavePlayer {

void play(const QString& path) {
  if (!QCoreApplication::instance()) return;
  // The effect deletes itself once it stops or fails to load.
  auto* effect = new QSoundEffect(QCoreApplication::instance());
  QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
    if (!effect->isPlaying()) effect->deleteLater();
  });
  QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
    if (effect->status() == QSoundEffect::Error) effect->deleteLater();
  });
  effect->setSource(QUrl::fromLocalFile(path));
  effect->play();
}

}  // namespace WavePlayer
