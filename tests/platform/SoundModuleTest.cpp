/*
 * Inspects the built client and wave module from outside to see that only the module brings in Qt
 * Multimedia, then runs the module inside the test process. The first part lists library
 * dependencies with readelf. The second loads the module, passes its entry point an unplayable
 * file and counts the sound effects below the application object until none is left, so an
 * application object must exist before it runs.
 */
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/EventWait.h"
#include "platform/sound/WaveModule.h"

namespace {

QString built(const QString& name) { return QStringLiteral(VELTRO_PROGRAM_DIR "/") + name; }

// NEEDED entries name a file's direct dependencies only; what those libraries load in turn is not
// listed.
QStringList needed(const QString& file) {
  QProcess p;
  p.start(QStringLiteral("readelf"), {QStringLiteral("-d"), file});
  EXPECT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  QStringList found;
  const QRegularExpression re(QStringLiteral("\\(NEEDED\\).*\\[(.*)\\]"));
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = re.match(line);
    if (m.hasMatch()) found << m.captured(1);
  }
  return found;
}

int soundEffects() {
  int n = 0;
  // The class is matched by name, so the test needs no Multimedia header. Each match adds one,
  // because true converts to 1.
  for (QObject* child : QCoreApplication::instance()->children()) n += child->inherits("QSoundEffect");
  return n;
}

}  // namespace

// The window client starts without the sound libraries; its wave module has them and shows
// only its entry point.
TEST(SoundModule, TheClientLoadsMultimediaOnlyWithItsModule) {
  const QStringList client = needed(built(QStringLiteral("veltro.exe")));
  // An empty list would pass the loop below without checking anything; finding a library that must
  // be there rules that out.
  ASSERT_TRUE(client.contains(QStringLiteral("libQt6Widgets.so.6"))) << client.join(' ').toStdString();
  for (const QString& lib : client) {
    EXPECT_FALSE(lib.contains(QLatin1String("Multimedia")) || lib.contains(QLatin1String("pulse")))
        << lib.toStdString();
  }
  EXPECT_TRUE(
      needed(built(QString::fromLatin1(WaveModule::kFileName))).contains(QStringLiteral("libQt6Multimedia.so.6")));
}

// The module's entry plays through a sound effect that goes away by itself once the file is
// done with, here one that cannot be played.
TEST(SoundModule, AnUnplayableFileLeavesNothingBehind) {
  void* handle =
      ::dlopen(built(QString::fromLatin1(WaveModule::kFileName)).toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  const auto play = reinterpret_cast<WaveModule::Entry>(::dlsym(handle, WaveModule::kEntryPoint));
  ASSERT_NE(play, nullptr);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("无声.wav"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("RIFF not a wave");
  file.close();
  // The path crosses as UTF-16 units with a length, and its Chinese name checks that nothing on
  // the way narrows it.
  play(reinterpret_cast<const char16_t*>(path.utf16()), path.size());
  // The effect must exist right after the call, or the final count of zero would prove nothing. It
  // goes away only as events are handled, which the loop does for up to ten seconds.
  EXPECT_EQ(soundEffects(), 1);
  const QDeadlineTimer limit(10000);
  while (soundEffects() > 0 && !limit.hasExpired()) EventWait::step();
  EXPECT_EQ(soundEffects(), 0);
}
