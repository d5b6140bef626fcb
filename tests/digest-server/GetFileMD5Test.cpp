#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/digest-server/DigestorTestKit.h"
#include "tests/support/TestFolder.h"

namespace {

using namespace DigestorTestKit;

constexpr char kUntouched = 'Z';
constexpr int kBufferSize = 48;

struct Result {
  Com::HRESULT hr;
  QByteArray buffer;  // the whole caller buffer afterwards
};

Result tagFile(const IMD5I& constServer, const QString& path) {
  IMD5I& server = const_cast<IMD5I&>(constServer);
  QByteArray pathBytes = cp936Path(path);
  QByteArray buffer(kBufferSize, kUntouched);
  const Com::HRESULT hr = server.GetFileMD5(pathBytes.data(), buffer.data());
  return {hr, buffer};
}

// The tag of a successful call: 32 digits, the zero, and nothing after it touched.
QString tagIn(const Result& r) {
  EXPECT_EQ(r.hr, Com::S_OK);
  EXPECT_EQ(r.buffer.at(32), '\0');
  EXPECT_EQ(r.buffer.mid(33), QByteArray(kBufferSize - 33, kUntouched));
  return QString::fromLatin1(r.buffer.left(32));
}

class GetFileMD5 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.loaded());
    server = library.create();
    ASSERT_TRUE(server);
  }
  QString write(const QString& name, const QByteArray& content) {
    folder.write(name, content);
    return folder.file(name);
  }

  TestFolder folder;
  Library library;
  Com::Owned<IMD5I> server;
};

TEST_F(GetFileMD5, AnEmptyFileHasTheDigestOfNothing) {
  EXPECT_EQ(tagIn(tagFile(*server, write(QStringLiteral("empty"), {}))),
            QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST_F(GetFileMD5, SamplesFilesOfEverySizeAsEveryClientDoes) {
  for (const qsizetype size : {1,    2,    55,   56,   63,   64,   119,  120,  2047, 2048,  2112,
                               2167, 2168, 2169, 2170, 2171, 2200, 4336, 4337, 4338, 65536, 1000003}) {
    SCOPED_TRACE(size);
    const QByteArray content = noise(size, quint32(size));
    EXPECT_EQ(tagIn(tagFile(*server, write(QStringLiteral("f%1").arg(size), content))), expectedTag(content));
  }
}

TEST_F(GetFileMD5, AFileOf2168BytesIsDigestedWholeAndOneOf2169IsSampled) {
  const QByteArray whole = noise(2168, 7);
  const QByteArray plain = QCryptographicHash::hash(whole, QCryptographicHash::Md5).toHex();
  EXPECT_EQ(tagIn(tagFile(*server, write(QStringLiteral("2168"), whole))), tagOfSample(whole));
  if (!plain.contains("cc")) { EXPECT_EQ(tagOfSample(whole), QString::fromLatin1(plain)); }

  // M = 2048: the middle sample is file bytes 2048-2111, the tail file bytes 2113-2168 at
  // block bytes 64-119, and the last 56 block bytes stay zero.
  const QByteArray c = noise(2169, 8);
  const QByteArray block = c.mid(0, 64) + c.mid(2113, 56) + c.mid(120, 1928) + c.mid(2048, 64) + QByteArray(56, '\0');
  ASSERT_EQ(block.size(), 2168);
  EXPECT_EQ(tagIn(tagFile(*server, write(QStringLiteral("2169"), c))), tagOfSample(block));
}

TEST_F(GetFileMD5, OnlyTheSampledBytesCount) {
  constexpr qsizetype kSize = 10000;
  const qsizetype middle = 2048 + (kSize - 2168) / 2;
  const QByteArray base = noise(kSize, 99);
  const QString baseTag = tagIn(tagFile(*server, write(QStringLiteral("base"), base)));
  EXPECT_EQ(baseTag, expectedTag(base));
  const struct {
    qsizetype from;
    qsizetype count;
    bool changesTag;
  } cases[] = {
      {64, 56, false},  // head bytes 64-119 lie under the tail
      {2048, middle - 2048, false},
      {middle + 64, kSize - 56 - middle - 64, false},
      {0, 1, true},
      {63, 1, true},
      {120, 1, true},
      {2047, 1, true},
      {middle, 1, true},
      {middle + 63, 1, true},
      {kSize - 56, 1, true},
      {kSize - 1, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("bytes %1+%2").arg(c.from).arg(c.count).toStdString());
    QByteArray changed = base;
    for (qsizetype i = c.from; i < c.from + c.count; ++i) changed[i] = char(~changed[i]);
    const QString tag = tagIn(tagFile(*server, write(QStringLiteral("changed"), changed)));
    EXPECT_EQ(tag == baseTag, !c.changesTag);
    EXPECT_EQ(tag, expectedTag(changed));
  }
}

TEST_F(GetFileMD5, ADigestByte0xCCIsWritten30) {
  // Find a small file whose MD5 holds the byte 0xCC.
  QByteArray content;
  QByteArray digest;
  for (int n = 0; n < 100000 && !digest.contains(char(0xCC)); ++n) {
    content = "tag probe " + QByteArray::number(n);
    digest = QCryptographicHash::hash(content, QCryptographicHash::Md5);
  }
  ASSERT_TRUE(digest.contains(char(0xCC)));
  const QString tag = tagIn(tagFile(*server, write(QStringLiteral("cc"), content)));
  const QString plain = QString::fromLatin1(digest.toHex());
  EXPECT_NE(tag, plain);
  EXPECT_EQ(tag.size(), 32);
  for (int i = 0; i < 16; ++i) {
    const QString pair = tag.mid(2 * i, 2);
    EXPECT_EQ(pair, quint8(digest[i]) == 0xCC ? QStringLiteral("30") : plain.mid(2 * i, 2)) << i;
  }
  EXPECT_EQ(tag, tag.toLower());
}

// Files past 2 GiB and 4 GiB, made sparse so they cost a few blocks of disk: the length is the
// size's low 32 bits, the middle offset a signed 32-bit value, the tail the file's real end.
TEST_F(GetFileMD5, LongFilesUseTheThirtyTwoBitLengthAndSignedOffsets) {
  constexpr qint64 k4G = qint64(1) << 32;
  const struct {
    qint64 size;
    bool tagged;
  } cases[] = {
      {qint64(3) << 30, true},                       // above 2 GiB: the length must be unsigned
      {k4G + 100, true},                             // L = 100: the first 100 bytes are the whole sample
      {k4G + 2168, true},      {k4G + 10000, true},  // the middle sample near the start, the tail at the real end
      {k4G - 1929, true},                            // M = 2^31 - 1, the last offset that fits
      {k4G - 1928, false},                           // M = 2^31 does not: the seek fails
      {k4G - 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const QString path = folder.file(QStringLiteral("sparse"));
    QFile::remove(path);
    {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      ASSERT_TRUE(file.resize(c.size));
      const quint32 length = quint32(quint64(c.size));
      const qint64 middle32 = 2048 + (qint64(length) - 2168) / 2;
      const qint64 middle64 = 2048 + (c.size - 2168) / 2;
      // Distinct bytes wherever a right or a wrong reading would look.
      for (const qint64 at : {qint64(0), middle32 - 100, middle64 - 100, c.size - 4096}) {
        if (at < 0 || at + 4096 > c.size) continue;
        file.seek(at);
        file.write(noise(4096, quint32(at)));
      }
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_LT(qint64(info.st_blocks) * 512, qint64(1) << 20) << "the test file should stay sparse";

    const Result r = tagFile(*server, path);
    const std::optional<QByteArray> sample = expectedSampleOfFile(path);
    ASSERT_EQ(sample.has_value(), c.tagged);
    if (c.tagged) {
      EXPECT_EQ(tagIn(r), tagOfSample(*sample));
    } else {
      EXPECT_EQ(r.hr, Com::E_FAIL);
      EXPECT_EQ(r.buffer, QByteArray(kBufferSize, kUntouched));
    }
  }
  QFile::remove(folder.file(QStringLiteral("sparse")));
}

TEST_F(GetFileMD5, FailsWithTheBufferUntouched) {
  const QString file = write(QStringLiteral("plain.txt"), "content");
  const QString loop = folder.file(QStringLiteral("loop"));
  ASSERT_EQ(::symlink("loop", QFile::encodeName(loop).constData()), 0);
  const QString dangling = folder.file(QStringLiteral("dangling"));
  ASSERT_EQ(::symlink("nowhere", QFile::encodeName(dangling).constData()), 0);
  ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("a folder"))));
  // Every one of these fails for root too: nothing to open, or something that opens but cannot
  // be read as a file.
  QStringList paths{folder.file(QStringLiteral("missing")),
                    folder.file(QStringLiteral("a folder")),
                    file + QStringLiteral("/below"),
                    loop,
                    dangling,
                    QString()};
  if (QFileInfo::exists(QStringLiteral("/proc/self/clear_refs"))) paths << QStringLiteral("/proc/self/clear_refs");
  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    const Result r = tagFile(*server, path);
    EXPECT_EQ(r.hr, Com::E_FAIL);
    EXPECT_EQ(r.buffer, QByteArray(kBufferSize, kUntouched));
  }

  // Null pointers, and path bytes that are no code page 936 text.
  QByteArray pathBytes = cp936Path(file);
  QByteArray buffer(kBufferSize, kUntouched);
  EXPECT_EQ(server->GetFileMD5(nullptr, buffer.data()), Com::E_FAIL);
  EXPECT_EQ(server->GetFileMD5(pathBytes.data(), nullptr), Com::E_FAIL);
  EXPECT_EQ(server->GetFileMD5(nullptr, nullptr), Com::E_FAIL);
  QByteArray broken = QFile::encodeName(folder.path()) + "/\x81";  // a lead byte with no trail
  EXPECT_EQ(server->GetFileMD5(broken.data(), buffer.data()), Com::E_FAIL);
  EXPECT_EQ(buffer, QByteArray(kBufferSize, kUntouched));
  EXPECT_EQ(tagIn(tagFile(*server, file)), expectedTag("content"));
}

TEST_F(GetFileMD5, TakesAChinesePathInCodePage936) {
  const QByteArray content = noise(5000, 936);
  const QString path = write(QStringLiteral("中文目录/测试文件（一）.bin"), content);
  const QByteArray bytes = cp936Path(path);
  EXPECT_NE(bytes.left(bytes.size() - 1), path.toUtf8());
  EXPECT_EQ(tagIn(tagFile(*server, path)), expectedTag(content));
  // The UTF-8 spelling is not the code page's, and names no file.
  QByteArray utf8 = path.toUtf8();
  QByteArray buffer(kBufferSize, kUntouched);
  EXPECT_EQ(server->GetFileMD5(utf8.data(), buffer.data()), Com::E_FAIL);
}

TEST_F(GetFileMD5, TagsAFileThatIsBeingWrittenAndANamedPipeWithoutWaiting) {
  QFile writer(folder.file(QStringLiteral("growing")));
  ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
  writer.write(noise(3000, 1));
  writer.flush();
  EXPECT_EQ(tagIn(tagFile(*server, writer.fileName())), expectedTag(noise(3000, 1)));

  // A pipe nobody writes to has no bytes; it must not hold the caller up.
  const QString pipe = folder.file(QStringLiteral("pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  EXPECT_EQ(tagIn(tagFile(*server, pipe)), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

}  // namespace
