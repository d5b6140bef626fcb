// The updater's pieces that need no window: the address, the reply header, the retry waits, the
// request text, the client-program rule, the download's hash (beside libsodium's) and the minisign
// signatures (made by Debian's minisign).
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sodium.h>

#include "platform/ClientProgram.h"
#include "platform/ClientVersion.h"
#include "update/Blake2b512.h"
#include "update/HandGet.h"
#include "update/HashingFile.h"
#include "update/Minisign.h"
#include "update/Module1.h"
#include "update/ReplyHead.h"
#include "update/RetryDelay.h"
#include "update/SignedVersion.h"

namespace {

// An empty host and path with port 0 stand for an address that does not match at all. A filled
// host with port 0 stands for one that matches but whose port cannot be used.
struct AddressCase {
  const char* url;
  const char* host;
  const char* path;
  int port;
};

TEST(UpdateAddress, HostPathAndPort) {
  const AddressCase cases[] = {
      {"http://www.veltro.example/veltro/client/update/veltro.exe", "www.veltro.example",
       "/veltro/client/update/veltro.exe", 80},
      {"http://127.0.0.1:8080/t/x/veltro.exe", "127.0.0.1", "/t/x/veltro.exe", 8080},
      {"http://a.b/", "a.b", "/", 80},
      {"http://my-host.example/x", "", "", 0},      // a hyphen in the host
      {"https://www.veltro.example/x", "", "", 0},  // another scheme
      {"http://localhost/x", "", "", 0},            // one run of word characters only
      {"http://a.b", "", "", 0},                    // no path
      {"http://a.b:0/x", "a.b", "/x", 0},           // a port out of range is unusable
      {"http://a.b:70000/x", "a.b", "/x", 0},
      {"", "", "", 0},
  };
  for (const auto& c : cases) {
    const QString url = QString::fromLatin1(c.url);
    EXPECT_EQ(Module1::GetHostName(url), QString::fromLatin1(c.host)) << c.url;
    EXPECT_EQ(Module1::GetUrlPath(url), QString::fromLatin1(c.path)) << c.url;
    EXPECT_EQ(Module1::GetUrlPort(url), c.port) << c.url;
  }
}

TEST(UpdateRequest, WrittenExactly) {
  // The comparison is byte for byte: header order, the missing space after "HOST:" and
  // "Connection:", and the blank line that ends the request are all part of what is checked.
  EXPECT_EQ(HandGet::requestText(QStringLiteral("/veltro/client/update/veltro.exe"), QStringLiteral("www.a.b")),
            QStringLiteral("GET /veltro/client/update/veltro.exe HTTP/1.1\r\nHOST:www.a.b\r\n"
                           "Content-Type: application/octet-stream\r\nConnection:keep-alive\r\n\r\n"));
}

TEST(UpdateReplyHead, GatheredAcrossArrivalsWithTheBodyThatFollows) {
  ReplyHead head;
  EXPECT_EQ(head.feed("HTTP/1.1 200 OK\r\nContent-Le"), ReplyHead::Outcome::Incomplete);
  // The first piece breaks off inside the name Content-Length and the second inside the closing
  // blank line, so neither can be recognised unless the pieces are joined before they are
  // searched.
  EXPECT_EQ(head.feed("ngth: 10\r\n\r"), ReplyHead::Outcome::Incomplete);
  ASSERT_EQ(head.feed("\nabcdef"), ReplyHead::Outcome::Ready);
  EXPECT_EQ(head.status(), 200);
  EXPECT_EQ(head.contentLength(), 10);
  // The six bytes behind the blank line already belong to the ten-byte body. They came in with the
  // header, so takeBody() has to hand them over or the download would start six bytes short.
  EXPECT_EQ(head.takeBody(), QByteArray("abcdef"));
}

// The length is compared for Ready replies alone; the 0 in the other rows is a filler.
struct HeadCase {
  const char* reply;
  ReplyHead::Outcome outcome;
  qint64 length;
};

TEST(UpdateReplyHead, StatusAndLength) {
  // A bad status outranks the length: the 404 row has a usable length and still gives BadStatus.
  // 2147483648 is one more than a signed 32-bit number holds, so the length needs 64 bits, and a
  // number too long even for those is held at the largest qint64 instead of counting as missing.
  const HeadCase cases[] = {
      {"HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\n", ReplyHead::Outcome::Ready, 5},
      {"HTTP/1.1 206 Partial\r\nContent-Length:7\r\n\r\n", ReplyHead::Outcome::Ready, 7},  // no space
      {"HTTP/1.1 200 OK\r\nContent-Length:   12  \r\nX: y\r\n\r\n", ReplyHead::Outcome::Ready, 12},
      {"HTTP/1.1 200 OK\r\nContent-Length: 2147483647\r\n\r\n", ReplyHead::Outcome::Ready, 2147483647},
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\n", ReplyHead::Outcome::BadStatus, 0},
      {"HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n", ReplyHead::Outcome::BadStatus, 0},
      {"garbage\r\n\r\n", ReplyHead::Outcome::BadStatus, 0},
      {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", ReplyHead::Outcome::NoLength, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: ten\r\n\r\n", ReplyHead::Outcome::NoLength, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", ReplyHead::Outcome::NoLength, 0},
      // Lengths past any client still read, so they are refused as too large, not as missing.
      {"HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n", ReplyHead::Outcome::Ready, 2147483648},
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", ReplyHead::Outcome::Ready,
       std::numeric_limits<qint64>::max()},
      {"HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\n", ReplyHead::Outcome::NoLength, 0},
  };
  for (const auto& c : cases) {
    // A new head for each case, since feed() adds to what the same object gathered before.
    ReplyHead head;
    EXPECT_EQ(head.feed(c.reply), c.outcome) << c.reply;
    if (c.outcome == ReplyHead::Outcome::Ready) { EXPECT_EQ(head.contentLength(), c.length) << c.reply; }
  }
}

TEST(UpdateReplyHead, EndlessHeaderIsRefused) {
  ReplyHead head;
  const QByteArray line(1000, 'x');
  ReplyHead::Outcome outcome = ReplyHead::Outcome::Incomplete;
  // At most 100 pieces of 1000 bytes, 100000 in all and without a line end, so the limit has to be
  // reached within that. The bound also keeps the test finite should the header never be refused.
  for (int i = 0; i < 100 && outcome == ReplyHead::Outcome::Incomplete; ++i) outcome = head.feed(line);
  EXPECT_EQ(outcome, ReplyHead::Outcome::TooLong);
}

TEST(UpdateRetryDelay, GrowsFromOneToThirtySeconds) {
  RetryDelay delay;
  // Each wait doubles the one before. After 16000 the next would be 32000, so it is held at 30000
  // and stays there.
  const int expected[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
  for (int wait : expected) EXPECT_EQ(delay.next(), wait);
  // After a reset the waits start over from the first one, not from the ceiling reached above.
  delay.reset();
  EXPECT_EQ(delay.next(), 1000);
}

TEST(UpdateClientProgram, NameRule) {
  // The file name has to start with "veltro" and end with ".exe", in upper or lower case, with
  // anything in between. "myveltro.exe" fails at its start and "veltro.exe.bak" at its end.
  // "~veltro.exe.tmp", the name of the updater's temporary file, must not count as a client
  // either. The last row is a path with backslashes, which has to work on every platform.
  const std::pair<const char*, bool> cases[] = {
      {"/p/veltro.exe", true},       {"/p/Veltro2.EXE", true},    {"/p/veltro_old.EXE", true},
      {"/p/Veltro_Setup.exe", true}, {"/p/update.bin", false},    {"/p/~veltro.exe.tmp", false},
      {"/p/myveltro.exe", false},    {"/p/veltr.exe", false},     {"/p/veltro.exe.bak", false},
      {"/p/veltro", false},          {"C:\\p\\VELTRO.exe", true},
  };
  for (const auto& [path, isClient] : cases) {
    EXPECT_EQ(ClientProgram::isClientProgram(QString::fromLatin1(path)), isClient) << path;
  }
}

TEST(UpdateVersions, ParsedAsNumbers) {
  // A null second member means the text must be refused as a whole: "2.0b" is not read as 2.0, and
  // a sign, an empty part or a leading space is not skipped.
  const std::pair<const char*, const char*> cases[] = {
      {"2.0.107", "2.0.107"}, {"3", "3"},    {"1.5", "1.5"},    {"0", "0"},        {"-3", nullptr},
      {"2.0b", nullptr},      {"", nullptr}, {"2..0", nullptr}, {" 2.0", nullptr}, {"v2", nullptr},
  };
  for (const auto& [text, version] : cases) {
    const auto parsed = ClientVersion::parse(QString::fromLatin1(text));
    if (version) {
      ASSERT_TRUE(parsed) << text;
      EXPECT_EQ(parsed->toString(), QString::fromLatin1(version));
    } else {
      EXPECT_FALSE(parsed) << text;
    }
  }
  // By number, not as text.
  EXPECT_GT(*ClientVersion::parse(u"2.0.10"), *ClientVersion::parse(u"2.0.9"));
  // The first part decides: 10 is above 9.9 although it has fewer parts and would sort lower as
  // text.
  EXPECT_GT(*ClientVersion::parse(u"10"), *ClientVersion::parse(u"9.9"));
}

TEST(UpdateVersions, TheTrustedCommentNamesTheClientAndItsVersion) {
  // The form is strict: the lower-case file name, a space, the version and nothing more, except a
  // carriage return left over from a CRLF line end.
  const std::pair<const char*, const char*> cases[] = {
      {"veltro.exe 2.0.108", "2.0.108"},  // as the release packaging signs
      {"veltro.exe 2.0.108\r", "2.0.108"},
      {"veltro.exe", nullptr},
      {"veltro.exe for the dev service", nullptr},
      {"update.bin 2.0.108", nullptr},
      {"Veltro.exe 2.0.108", nullptr},
      {"veltro.exe 2.0.108 extra", nullptr},
      {"timestamp:1700000000\tfile:veltro.exe", nullptr},  // minisign's own default
  };
  for (const auto& [comment, version] : cases) {
    const auto parsed = signedClientVersion(QByteArray(comment));
    // fromLatin1() turns a null pointer into a null string, which equals the QString() used when
    // nothing was parsed, so one comparison serves both kinds of row.
    EXPECT_EQ(parsed ? parsed->toString() : QString(), QString::fromLatin1(version)) << comment;
  }
}

TEST(UpdateVersions, AProgramTellsItsVersionByItsMark) {
  QTemporaryDir dir;
  // ASSERT_TRUE returns from the function it stands in, which must therefore return void; here it
  // leaves this lambda, not the test.
  const auto write = [&](const char* name, const QByteArray& bytes) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  const QByteArray mark = VELTRO_CLIENT_VERSION_MARK("");
  // The filler on both sides means the mark has to be searched for, not expected at a fixed place.
  // The terminator is added as a char because the string literal "\0" would append nothing.
  write("veltro.exe", QByteArray(5000, 'x') + mark + "2.0.9" + '\0' + QByteArray(5000, 'y'));
  // A broken mark first, the good one after it.
  write("Veltro2.exe", mark + "garbage" + '\0' + mark + "2.0.11" + '\0');
  // This file and the next carry 3.0 and 9.0, both higher than the valid marks. Accepting either
  // would change the folder's result from 2.0.11.
  write("veltro_old.exe", mark + "3.0");       // no end: not a mark
  write("myveltro.exe", mark + "9.0" + '\0');  // no client program
  EXPECT_EQ(ClientVersion::markedIn(dir.filePath(QStringLiteral("veltro.exe"))), QVersionNumber(2, 0, 9));
  EXPECT_EQ(ClientVersion::markedIn(dir.filePath(QStringLiteral("Veltro2.exe"))), QVersionNumber(2, 0, 11));
  EXPECT_FALSE(ClientVersion::markedIn(dir.filePath(QStringLiteral("veltro_old.exe"))));
  EXPECT_FALSE(ClientVersion::markedIn(dir.filePath(QStringLiteral("missing.exe"))));
  // The highest of the folder's client programs.
  EXPECT_EQ(ClientVersion::installedIn(dir.path()), QVersionNumber(2, 0, 11));
}

QByteArray randomBytes(qsizetype size, unsigned seed) {
  std::mt19937 generator(seed);
  QByteArray bytes(size, Qt::Uninitialized);
  for (char& byte : bytes) byte = char(generator());
  return bytes;
}

Blake2b512::Hash libsodiumHash(const QByteArray& bytes) {
  Blake2b512::Hash hash{};
  crypto_generichash_blake2b(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                             static_cast<unsigned long long>(bytes.size()), nullptr, 0);
  return hash;
}

// Lengths around the 128-byte block and pieces that split blocks anywhere: every byte counts once.
TEST(UpdateHash, SameAsLibsodiumsForEveryLengthAndSplit) {
  ASSERT_GE(sodium_init(), 0);
  const QByteArray all = randomBytes(3 * 128 * 1024 + 5, 1);
  Blake2b512 hasher;
  for (const qsizetype length : {0, 1, 127, 128, 129, 255, 256, 257, 100000, 3 * 128 * 1024 + 5}) {
    const QByteArray bytes = all.first(length);
    for (const qsizetype piece : {1, 7, 128, 1000, 65536}) {
      if (piece == 1 && length > 1000) continue;
      hasher.restart();
      for (qsizetype at = 0; at < length; at += piece)
        hasher.add(bytes.constData() + at, std::size_t(std::min(piece, length - at)));
      EXPECT_EQ(hasher.hash(), libsodiumHash(bytes)) << "length " << length << ", pieces of " << piece;
      // Asking again changes nothing.
      EXPECT_EQ(hasher.hash(), libsodiumHash(bytes));
    }
  }
}

// Key pairs and signatures made by the minisign tool, as a release would be signed.
class UpdateSignature : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    file_ = dir_.filePath(QStringLiteral("veltro.exe"));
    QFile f(file_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The 17 extra bytes make the size odd, so the last piece is a partial one for any even piece
    // size.
    f.write(QByteArray(3 * 1024 * 1024 + 17, 'v'));  // more than one hashing piece
    // Closing flushes the buffered bytes to disk, where minisign, a separate process, will read
    // them.
    f.close();
    key_ = makeKey(QStringLiteral("a"));
  }

  // Returns the text of the public key file; the secret key stays in the folder under the same
  // name for sign(). -W makes a key without a password, so the tool does not stop to ask for one.
  QByteArray makeKey(const QString& name) {
    run({QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"), dir_.filePath(name + QStringLiteral(".pub")),
         QStringLiteral("-s"), dir_.filePath(name + QStringLiteral(".key"))});
    return read(dir_.filePath(name + QStringLiteral(".pub")));
  }

  QByteArray sign(const QString& keyName, const QStringList& extra = {}) {
    const QString sig = file_ + QStringLiteral(".minisig");
    // An earlier signature is removed first, so if signing fails the caller gets an empty text and
    // not the old signature.
    QFile::remove(sig);
    run(QStringList{QStringLiteral("-S"), QStringLiteral("-s"), dir_.filePath(keyName + QStringLiteral(".key")),
                    QStringLiteral("-m"), file_, QStringLiteral("-t"), QStringLiteral("release 2.0.108")} +
        extra);
    return read(sig);
  }

  // A failed assertion here ends run() but not its caller, which goes on to read() and gets an
  // empty array if the tool wrote nothing.
  static void run(const QStringList& arguments) {
    QProcess minisign;
    minisign.start(QStringLiteral("minisign"), arguments);
    ASSERT_TRUE(minisign.waitForFinished(30000));
    ASSERT_EQ(minisign.exitCode(), 0) << minisign.readAllStandardError().toStdString();
  }

  static QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  Minisign::Verdict verify(const QByteArray& signatureText, const QByteArray& keyText) {
    const auto signature = Minisign::parseSignature(signatureText);
    const auto key = Minisign::parsePublicKey(keyText);
    // A signature or key that does not parse is reported as a verdict too, so the tests can
    // compare a single value.
    if (!signature || !key) return Minisign::Verdict::Unreadable;
    return Minisign::verifyFile(file_, *signature, *key);
  }

  QTemporaryDir dir_;
  QString file_;
  QByteArray key_;
};

TEST_F(UpdateSignature, ReleaseSignatureVerifies) {
  const QByteArray signature = sign(QStringLiteral("a"));
  EXPECT_EQ(verify(signature, key_), Minisign::Verdict::Good);
  // The key's base64 line alone, as it is written in the settings file, is the same key.
  EXPECT_EQ(verify(signature, key_.split('\n')[1]), Minisign::Verdict::Good);
}

TEST_F(UpdateSignature, ChangedFileOrCommentOrOtherKeyFails) {
  const QByteArray signature = sign(QStringLiteral("a"));
  // Key b is a well-formed key that did not make this signature, which must be told apart from a
  // damaged signature.
  EXPECT_EQ(verify(signature, makeKey(QStringLiteral("b"))), Minisign::Verdict::WrongKey);

  QByteArray comment = signature;
  // The file still matches its own signature here. The second signature, which also covers the
  // trusted comment, is the one that fails, hence a different verdict.
  comment.replace("release 2.0.108", "release 9.9.999");
  EXPECT_EQ(verify(comment, key_), Minisign::Verdict::BadTrustedComment);

  QFile f(file_);
  // ReadWrite keeps the contents, where WriteOnly would empty the file. One byte changes 2 MiB in
  // and the size stays the same, so reading just the start or comparing sizes would miss it.
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  f.seek(2 * 1024 * 1024);
  f.write("w");
  f.close();
  EXPECT_EQ(verify(signature, key_), Minisign::Verdict::BadSignature);
}

// The pieces the streamed body arrives in: blocks and pieces end at different places.
constexpr qsizetype kStreamedPiece = 64 * 1024 + 7;

QByteArray flipped(QByteArray body, qsizetype at) {
  body[at] = char(body[at] ^ 1);
  return body;
}

struct StreamedBodyCase {
  const char* what;
  QByteArray (*alter)(QByteArray body);
  Minisign::Verdict verdict;
};

// The download's path: the body in pieces through the temporary file, hashed as it is written,
// checked against minisign's signature of the file as published.
TEST_F(UpdateSignature, StreamedBodyVerifiesOnlyWhenEveryByteIsTheSigned) {
  const QByteArray published = randomBytes(3 * 1024 * 1024 + 17, 2);
  {
    QFile f(file_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(published), published.size());
  }
  const auto signature = Minisign::parseSignature(sign(QStringLiteral("a")));
  const auto key = Minisign::parsePublicKey(key_);
  ASSERT_TRUE(signature && key);
  const StreamedBodyCase cases[] = {
      {"as published", [](QByteArray body) { return body; }, Minisign::Verdict::Good},
      {"first byte changed", [](QByteArray body) { return flipped(body, 0); }, Minisign::Verdict::BadSignature},
      {"last byte changed", [](QByteArray body) { return flipped(body, body.size() - 1); },
       Minisign::Verdict::BadSignature},
      {"first byte of the second piece changed", [](QByteArray body) { return flipped(body, kStreamedPiece); },
       Minisign::Verdict::BadSignature},
      {"one byte short", [](QByteArray body) { return body.chopped(1); }, Minisign::Verdict::BadSignature},
      {"one byte more", [](QByteArray body) { return body + '\0'; }, Minisign::Verdict::BadSignature},
      // Each attempt starts the hash afresh.
      {"as published, once more", [](QByteArray body) { return body; }, Minisign::Verdict::Good},
  };
  HashingFile temporary(dir_.filePath(QStringLiteral("target.exe")), dir_.filePath(QStringLiteral("~target.exe.tmp")));
  for (const StreamedBodyCase& c : cases) {
    const QByteArray body = c.alter(published);
    ASSERT_TRUE(temporary.begin());
    for (qsizetype at = 0; at < body.size(); at += kStreamedPiece) {
      ASSERT_TRUE(temporary.take(body.mid(at, kStreamedPiece)));
    }
    EXPECT_EQ(Minisign::verifyHash(temporary.hash(), *signature, *key), c.verdict) << c.what;
    ASSERT_EQ(temporary.finish(), 0);
  }
}

TEST_F(UpdateSignature, LegacyAndMalformedSignaturesAreUnreadable) {
  EXPECT_FALSE(Minisign::parseSignature(sign(QStringLiteral("a"), {QStringLiteral("-l")})));
  QByteArray signature = sign(QStringLiteral("a"));
  EXPECT_TRUE(Minisign::parseSignature(signature));
  // Four lines: the untrusted comment, the signature, the trusted comment and the signature over
  // that comment.
  const QList<QByteArray> lines = signature.split('\n');
  EXPECT_FALSE(Minisign::parseSignature(lines[0] + "\n" + lines[1] + "\n"));  // no trusted part
  // Forty base64 characters decode cleanly, but to 30 bytes, too few for a signature, so the
  // length has to be checked as well as the encoding.
  EXPECT_FALSE(Minisign::parseSignature(lines[0] + "\n" + lines[1].left(40) + "\n" + lines[2] + "\n" + lines[3]));
  EXPECT_FALSE(Minisign::parseSignature(""));
  EXPECT_FALSE(Minisign::parsePublicKey("RWnotbase64!!"));
  EXPECT_FALSE(Minisign::parsePublicKey(""));
}

}  // namespace
