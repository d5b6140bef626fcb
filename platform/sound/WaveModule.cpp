/*
 * Plays each wave file through its own QSoundEffect, whose signals end its life. The handlers are
 * connected before the source is set, so an early failure is caught too.
 */
#include <type_traits>

#include <QCoreApplication>
#include <QSoundEffect>
#include <QString>
#include <QUrl>

#include "platform/sound/WaveModule.h"

extern "C" __attribute__((visibility("default"))) void veltroPlayWave(const char16_t* path16, long long length) {
  // Stops the build when the signature differs from the type the loader casts the symbol to.
  static_assert(std::is_same_v<decltype(&veltroPlayWave), WaveModule::Entry>);
  if (!QCoreApplication::instance()) return;
  const QString path = QString::fromUtf16(path16, qsizetype(length));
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
