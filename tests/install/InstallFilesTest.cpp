/*
 * Runs Module1::InstallFiles and SaveResFile against a throwaway program folder and checks what
 * lands on disk: the task store, two sound clips, the editor page and two desktop entries. The
 * fixture has already pointed HOME and the XDG variables into that folder when a test body starts,
 * so a test that needs existing files or another environment arranges them first and installs
 * afterwards. Results are checked both through the returned InstallReport and by reading files
 * back and comparing them with the program's own resources.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include "client/install/Module1.h"
#include "tests/install/InstallFixture.h"

namespace {

// A file that cannot be opened reads as an empty string, so a missing shortcut shows up as failed
// text checks.
QString readText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The names in a folder, in no particular order.
QSet<QString> entries(const QString& path) {
  // Hidden names are listed too, so a leftover file whose name starts with a dot would also break
  // the exact comparisons below.
  const QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  return QSet<QString>(names.begin(), names.end());
}

// The fields of a PCM WAV file that matter to a player, read from its chunks.
struct WaveFormat {
  int format = 0;
  int channels = 0;
  int rate = 0;
  int bits = 0;
  double seconds = 0;
  double peak = 0;       // largest sample, as a share of full scale
  // Starts at full scale, so a file that readWave gives up on fails the check for a quiet ending
  // instead of passing it.
  double lastLevel = 1;  // largest sample of the last 10 ms
};

// Walks the chunks for the format and the sample data, then measures the samples. Bytes that are
// not RIFF/WAVE, or that lack a usable "fmt " chunk, return early with seconds, peak and lastLevel
// still at their defaults.
WaveFormat readWave(const QByteArray& bytes) {
  WaveFormat wave;
  if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") return wave;
  QByteArray data;
  // The chunks start after the 12-byte RIFF header. Each has a 4-byte id and a 4-byte
  // little-endian size, so the loop goes on only while those 8 bytes are there.
  for (qsizetype at = 12; at + 8 <= bytes.size();) {
    const QByteArray id = bytes.mid(at, 4);
    const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
    const QByteArray body = bytes.mid(at + 8, size);
    if (id == "fmt " && body.size() >= 16) {
      wave.format = qFromLittleEndian<quint16>(body.constData());
      wave.channels = qFromLittleEndian<quint16>(body.constData() + 2);
      wave.rate = int(qFromLittleEndian<quint32>(body.constData() + 4));
      wave.bits = qFromLittleEndian<quint16>(body.constData() + 14);
    } else if (id == "data") {
      data = body;
    }
    // Chunks are padded to an even length and the pad byte is not counted in the size: a chunk of
    // size 5 moves on by 8 + 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1);
  }
  // Keeps the divisions below from dividing by zero and leaves just the two sample widths the loop
  // can read.
  if (wave.channels == 0 || wave.rate == 0 || (wave.bits != 8 && wave.bits != 16)) return wave;
  const int bytesPerSample = wave.bits / 8;
  const qsizetype samples = data.size() / bytesPerSample;
  // A sample here is one value of one channel, so dividing by the channels gives frames: 24000
  // samples in stereo are 12000 frames, which at 8000 Hz last 1.5 seconds.
  wave.seconds = double(samples / wave.channels) / wave.rate;
  // The last 10 ms are rate / 100 frames: 240 samples for mono at 24000 Hz, 160 for stereo at 8000
  // Hz. For a shorter clip tail is negative and the whole clip counts as its end.
  const qsizetype tail = samples - qsizetype(wave.rate / 100) * wave.channels;
  double peak = 0, last = 0;
  for (qsizetype k = 0; k < samples; ++k) {
    // 8-bit samples are unsigned with silence at 128, 16-bit ones are signed and little-endian.
    // Both become a share of full scale: byte 192 gives 0.5, and the 16-bit value -16384 gives
    // -0.5.
    const double value = wave.bits == 8 ? (quint8(data[k]) - 128) / 128.0
                                        : qFromLittleEndian<qint16>(data.constData() + 2 * k) / 32768.0;
    peak = qMax(peak, qAbs(value));
    if (k >= tail) last = qMax(last, qAbs(value));
  }
  wave.peak = peak;
  wave.lastLevel = last;
  return wave;
}

TEST_F(InstallTest, FreshInstallWritesEveryFileAndBothShortcuts) {
  const InstallReport report = Module1::InstallFiles();
  EXPECT_TRUE(report.ok()) << report.failed.join(QLatin1Char(' ')).toStdString();
  // The task store, two clips, the editor page and two shortcuts.
  EXPECT_EQ(report.written.size(), 6);

  EXPECT_EQ(folder->read(QStringLiteral("MessionData.xml")),
            QByteArray("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root></root>\r\n"));
  EXPECT_EQ(folder->read(QStringLiteral("sound/ok.wav")), resource(107));
  EXPECT_EQ(folder->read(QStringLiteral("sound/security.wav")), resource(108));
  EXPECT_EQ(folder->read(QStringLiteral("cache/ubb.mht")), resource(109));
  // A missing resource reads as empty bytes, which an empty file would match, so this shows that
  // the page compared above has content.
  EXPECT_TRUE(resource(109).startsWith("From: "));
  // The two names of the sound folder are one folder; nothing else lands in the program folder.
  EXPECT_EQ(entries(folder->path()), (QSet<QString>{QStringLiteral("MessionData.xml"), QStringLiteral("cache"),
                                                    QStringLiteral("home"), QStringLiteral("sound")}));
  EXPECT_EQ(entries(folder->file(QStringLiteral("sound"))),
            (QSet<QString>{QStringLiteral("ok.wav"), QStringLiteral("security.wav")}));

  const QString client = folder->file(QStringLiteral("veltro.exe"));
  for (const QString& link : {desktopLink(), programsLink()}) {
    SCOPED_TRACE(link.toStdString());
    ASSERT_TRUE(report.written.contains(link));
    const QString text = readText(link);
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // The newline on each side makes the pattern match a whole line, not part of a longer key or
    // value.
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=VELTRO网络存储专家\n")));
    // The quotes keep a path with spaces as one argument; %F is the desktop entry code for a list
    // of files.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"") + client + QStringLiteral("\" %F\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nPath=") + folder->path() + QStringLiteral("\n")));
  }
  // Desktops start launchers on the desktop only when they are executable.
  EXPECT_TRUE(QFileInfo(desktopLink()).permission(QFileDevice::ExeOwner));
}

TEST_F(InstallTest, SoundClipsHaveTheirFormats) {
  const struct {
    int resource;
    int channels, rate, bits;
    double seconds;
  } clips[] = {
      {107, 1, 24000, 8, 1.2},
      {108, 2, 8000, 16, 1.5},
  };
  for (const auto& clip : clips) {
    SCOPED_TRACE(clip.resource);
    // If the resource is missing, readWave gets empty bytes and returns format 0, so the next
    // check fails.
    const WaveFormat wave = readWave(resource(clip.resource));
    EXPECT_EQ(wave.format, 1);  // PCM
    EXPECT_EQ(wave.channels, clip.channels);
    EXPECT_EQ(wave.rate, clip.rate);
    EXPECT_EQ(wave.bits, clip.bits);
    EXPECT_NEAR(wave.seconds, clip.seconds, 0.001);
    // Clearly audible, never clipped, and ending in silence so playback does not click.
    EXPECT_GT(wave.peak, 0.3);
    EXPECT_LT(wave.peak, 0.99);
    EXPECT_LT(wave.lastLevel, 0.02);
  }
}

TEST_F(InstallTest, ReinstallKeepsTheTaskStoreAndRewritesTheRest) {
  // The path holds bytes in the GB2312 that the header declares. They are not valid UTF-8, so a
  // store read and saved again as UTF-8 would no longer compare equal.
  const QByteArray store = QByteArray(
      "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root><Mession><FETag>0123456789abcdef0123456789abcdef"
      "</FETag><LocalFile>/srv/\xc9\xcf\xb4\xab.bin</LocalFile></Mession></root>\r\n");
  folder->write(QStringLiteral("MessionData.xml"), store);
  folder->write(QStringLiteral("sound/ok.wav"), "old clip, much longer than anything the new one would leave behind");
  folder->write(QStringLiteral("cache/ubb.mht"), "an edited page");

  const InstallReport report = Module1::InstallFiles();
  EXPECT_TRUE(report.ok());
  // The report names only what was written. A store that is kept is left out of it and does not
  // count as a failure either.
  EXPECT_FALSE(report.written.contains(folder->file(QStringLiteral("MessionData.xml"))));
  EXPECT_EQ(folder->read(QStringLiteral("MessionData.xml")), store);
  EXPECT_EQ(folder->read(QStringLiteral("sound/ok.wav")), resource(107));
  EXPECT_EQ(folder->read(QStringLiteral("sound/security.wav")), resource(108));
  EXPECT_EQ(folder->read(QStringLiteral("cache/ubb.mht")), resource(109));

  // A second install over the first is the same again, and leaves no temporary files behind.
  EXPECT_TRUE(Module1::InstallFiles().ok());
  EXPECT_EQ(folder->read(QStringLiteral("MessionData.xml")), store);
  EXPECT_EQ(entries(folder->file(QStringLiteral("sound"))),
            (QSet<QString>{QStringLiteral("ok.wav"), QStringLiteral("security.wav")}));
  EXPECT_EQ(entries(folder->file(QStringLiteral("cache"))), QSet<QString>{QStringLiteral("ubb.mht")});
}

TEST_F(InstallTest, ExistingFoldersAreReusedWhateverTheirCase) {
  const struct {
    const char* sound;
    const char* cache;
  } cases[] = {{"Sound", "CACHE"}, {"SOUND", "Cache"}, {"sound", "cAcHe"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sound);
    // Each case needs a new program folder, or the folders of the case before would still be there
    // to match. The pair stays balanced with the calls the test framework makes around the body.
    TearDown();
    SetUp();
    const QString sound = QString::fromLatin1(c.sound);
    const QString cache = QString::fromLatin1(c.cache);
    ASSERT_TRUE(QDir().mkpath(folder->file(sound)));
    ASSERT_TRUE(QDir().mkpath(folder->file(cache)));
    EXPECT_TRUE(Module1::InstallFiles().ok());
    // An exact set: a second folder such as "sound" beside "Sound" would show up as a fifth name.
    EXPECT_EQ(entries(folder->path()),
              (QSet<QString>{cache, QStringLiteral("MessionData.xml"), sound, QStringLiteral("home")}));
    EXPECT_EQ(folder->read(sound + QStringLiteral("/ok.wav")), resource(107));
    EXPECT_EQ(folder->read(sound + QStringLiteral("/security.wav")), resource(108));
    EXPECT_EQ(folder->read(cache + QStringLiteral("/ubb.mht")), resource(109));
  }
}

TEST_F(InstallTest, AFileThatCannotBeWrittenIsSkippedAndTheRestGoesOn) {
  // A folder where the editor page should be: that one write fails, nothing else does.
  ASSERT_TRUE(QDir().mkpath(folder->file(QStringLiteral("cache/ubb.mht/inside"))));
  const InstallReport report = Module1::InstallFiles();
  EXPECT_EQ(report.failed, QStringList{folder->file(QStringLiteral("cache/ubb.mht"))});
  // One less than the six of a fresh install.
  EXPECT_EQ(report.written.size(), 5);
  EXPECT_EQ(folder->read(QStringLiteral("sound/security.wav")), resource(108));
  EXPECT_TRUE(QFileInfo::exists(desktopLink()));
  EXPECT_TRUE(QFileInfo::exists(programsLink()));
}

TEST_F(InstallTest, SaveResFileWritesOneResourceAndRefusesAMissingOne) {
  // The folders a and a/B do not exist yet and are made on the way; the result is the full path of
  // the written file.
  EXPECT_EQ(Module1::SaveResFile(108, QStringLiteral("a/B/c.wav")), folder->file(QStringLiteral("a/B/c.wav")));
  EXPECT_EQ(folder->read(QStringLiteral("a/B/c.wav")), resource(108));
  // Backslashes separate folders too, and existing folders match without regard to case.
  EXPECT_EQ(Module1::SaveResFile(107, QStringLiteral("A\\b\\d.wav")), folder->file(QStringLiteral("a/B/d.wav")));
  // An id without a resource gives an empty path and must not leave an empty file behind.
  EXPECT_EQ(Module1::SaveResFile(4242, QStringLiteral("missing.bin")), QString());
  EXPECT_FALSE(QFileInfo::exists(folder->file(QStringLiteral("missing.bin"))));
}

TEST_F(InstallTest, TheDesktopFolderComesFromTheUserDirs) {
  // SetUp points XDG_CONFIG_HOME at home/.config, so this is the file the install looks up. The
  // escaped bytes are the UTF-8 form of 桌面, the folder expected below once $HOME is filled in.
  folder->write(QStringLiteral("home/.config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/\xe6\xa1\x8c\xe9\x9d\xa2\"\n");
  const QString desktop = home() + QStringLiteral("/桌面/VELTRO网络存储专家.desktop");
  EXPECT_TRUE(Module1::InstallFiles().written.contains(desktop));
  EXPECT_TRUE(QFileInfo::exists(desktop));
  EXPECT_FALSE(QFileInfo::exists(desktopLink()));
}

TEST_F(InstallTest, AMenuEntryOfAPackageIsNotWrittenTwice) {
  // This folder is the systemShare() that SetUp puts in XDG_DATA_DIRS, so the entry counts as
  // installed for the whole system.
  folder->write(QStringLiteral("usr/share/applications/veltro.desktop"),
                "[Desktop Entry]\nType=Application\nName=VELTRO\nExec=veltro\n");
  const InstallReport report = Module1::InstallFiles();
  EXPECT_TRUE(report.ok());
  EXPECT_FALSE(QFileInfo::exists(programsLink()));
  EXPECT_FALSE(report.written.contains(programsLink()));
  // The desktop shortcut is the user's own and still comes.
  EXPECT_TRUE(QFileInfo::exists(desktopLink()));
}

TEST_F(InstallTest, RelativeXdgBasesAreIgnoredForBothShortcutsAsEverywhere) {
  qputenv("XDG_DATA_HOME", "relative-data");
  qputenv("XDG_CONFIG_HOME", "relative-config");
  // A decoy: with the program folder as current directory, the relative XDG_CONFIG_HOME would lead
  // to this file and move the desktop shortcut to home/elsewhere.
  folder->write(QStringLiteral("relative-config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/elsewhere\"\n");
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder->path()));
  const InstallReport report = Module1::InstallFiles();
  // The current directory belongs to the whole process, so it is put back before the checks and
  // before TearDown lets go of the folder.
  QDir::setCurrent(before);
  EXPECT_TRUE(report.ok());
  EXPECT_TRUE(QFileInfo::exists(programsLink()));  // under $HOME/.local/share
  EXPECT_TRUE(QFileInfo::exists(desktopLink()));   // $HOME/Desktop
  EXPECT_FALSE(QFileInfo::exists(folder->file(QStringLiteral("relative-data"))));
  EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/elsewhere")));
}

}  // namespace
