/*
 * Pins down the exact texts with which an upload task is refused, and the order in which they are
 * joined. The first tests call single UpQuerer checks; the later ones go through
 * MessionInfo::ifCanAccept, which combines such checks with category, egg and space rules. The
 * rules read process-wide values in Variable, so a test sets those before it calls. Answers about
 * a file's tag come from the dev service, where a test can script a reply for one tag.
 */
#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTcpServer>

#include "client/state/Variable.h"
#include "client/tasks/MessionInfo.h"
#include "client/tasks/UpQuerer.h"
#include "tests/tasks/TasksFixture.h"

namespace {

using TaskRulesTest = TasksTest;
using TaskTagRulesTest = ServiceTest;

const QString kCrLf = QStringLiteral("\r\n");
// Holds no leading line break, so the cases put kCrLf in front; kVolume and kEmpty already begin
// with theirs.
const QString kBlocked = QStringLiteral("文件名含有被禁止的字符串：");
const QString kVolume = QStringLiteral("\r\n压缩包分卷太小。\r\n压缩分卷不能小于50MB。");
const QString kEmpty = QStringLiteral("\r\n文件大小为0");

// Makes the service give this raw reply when asked about the tag.
void setTagReply(const QString& tag, const QString& reply) {
  TasksKit::uploadControl({{QStringLiteral("tag"), tag}, {QStringLiteral("reply"), reply}});
}

// The extension is compared whole and without regard to case. Near misses pass: "htm" and "shtm"
// although "HTML" and "shtml" are refused, and "php " with its trailing space. "asp|php" would be
// caught if the check merely searched a joined list of extensions.
TEST_F(TaskRulesTest, CheckFileTypeRefusesScriptAndPageExtensions) {
  for (const char* ext : {"asp", "ASPX", "Php", "phpx", "php3", "do", "HTML", "shtml"}) {
    EXPECT_EQ(UpQuerer::CheckFileType(QString::fromLatin1(ext)), QStringLiteral("不允许上传的文件类型")) << ext;
  }
  for (const char* ext : {"htm", "", "txt", "aspx2", "php ", "d", "shtm", "asp|php"}) {
    EXPECT_EQ(UpQuerer::CheckFileType(QString::fromLatin1(ext)), QString()) << ext;
  }
}

TEST_F(TaskRulesTest, CheckLocalFileCollectsItsReasonsInOrder) {
  Variable::BlockKeys = {QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral("禁")};
  // The limit counts the extension too: 66 + 4 = 70 characters pass, 67 + 4 = 71 do not.
  const QString seventy = QString(66, QLatin1Char('n')) + QStringLiteral(".txt");
  const QString seventyOne = QString(67, QLatin1Char('n')) + QStringLiteral(".txt");
  constexpr qint64 kMB = 1048576;
  struct Case {
    QString name;
    qint64 size;  // -1: the file does not exist
    QString expected;
  };
  // Blocked words are listed in the order of BlockKeys, not of the name, so "a k2 and k1.txt"
  // reports ",k1,k2". The volume limit is 50 * 1048576 = 52428800 bytes: exactly that passes, one
  // byte less fails, and so does 50000000. "notes.party.rar" shows that ".part" need not be
  // followed by a number, while a zip is not held to the limit. A missing file counts as size 0,
  // so "gone.part1.rar" earns both the volume and the empty reason.
  const QList<Case> cases = {
      {seventy, 10, {}},
      {seventyOne, 10, QStringLiteral("文件名长度须在70字以内")},
      {QStringLiteral("a k2 and k1.txt"), 10, kCrLf + kBlocked + QStringLiteral(",k1,k2")},
      {QStringLiteral("K1.txt"), 10, {}},  // case-sensitive
      {QStringLiteral("禁书.txt"), 10, kCrLf + kBlocked + QStringLiteral(",禁")},
      {QString(67, QLatin1Char('k')) + QStringLiteral("1.txt"), 10,
       QStringLiteral("文件名长度须在70字以内") + kCrLf + kBlocked + QStringLiteral(",k1")},
      {QStringLiteral("Song.PART1.RAR"), 10 * kMB, kVolume},
      {QStringLiteral("Song.PART1.RAR"), 60 * kMB, {}},
      {QStringLiteral("notes.party.rar"), 10 * kMB, kVolume},
      {QStringLiteral("exact.part2.rar"), 50 * kMB, {}},
      {QStringLiteral("short.part2.rar"), 50 * kMB - 1, kVolume},
      {QStringLiteral("fifty.part2.rar"), 50000000, kVolume},
      {QStringLiteral("song.part1.zip"), 10 * kMB, {}},
      {QStringLiteral("empty.txt"), 0, kEmpty},
      {QStringLiteral("gone.txt"), -1, kEmpty},
      {QStringLiteral("gone.part1.rar"), -1, kVolume + kEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QString path =
        c.size < 0 ? folder->file(QStringLiteral("files/") + c.name) : makeFile(c.name, c.size, 1, true);
    EXPECT_EQ(UpQuerer::CheckLocalFile(path), c.expected);
    // One name occurs twice with different sizes, so each file is removed before the next case.
    if (c.size >= 0) QFile::remove(path);
  }
}

TEST_F(TaskRulesTest, ANameTheSystemEncodingCannotHoldIsSaidSoNotTakenForAnEmptyFile) {
  // Bytes that are no UTF-8: the name reaches the client with replacement characters.
  QDir().mkpath(folder->file(QStringLiteral("files")));
  // 0xB8 cannot begin a UTF-8 character. The name is built as bytes and opened with ::open,
  // because a QString could not carry it unchanged.
  const QByteArray raw = QFile::encodeName(folder->file(QStringLiteral("files/"))) + "\xB8\xE8\xC7\xFA.mp3";
  const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "data", 4), 4);
  ::close(fd);
  // Decoding loses the original bytes, so this path no longer leads to the file.
  const QString seen = QFile::decodeName(raw);
  // Guards the premise: were the name decoded without loss, the check below would prove nothing.
  ASSERT_TRUE(seen.contains(QChar::ReplacementCharacter));
  // The file holds four bytes, so reporting it as empty would mislead the user.
  EXPECT_EQ(UpQuerer::CheckLocalFile(seen),
            kCrLf + QStringLiteral("文件名含有系统编码无法表示的字符，无法读取，请改名后再添加。"));
  ::unlink(raw.constData());
}

// An empty keyword is contained in any text, yet shows up in the reason only as a bare comma. For
// "a.doc" the keyword "x" does not occur, leaving ","; for the text "x" both match, giving ",x,".
// Empty text is not reported at all.
TEST_F(TaskRulesTest, AnEmptyBlockedKeywordOccursInEveryNonEmptyText) {
  Variable::BlockKeys = {QStringLiteral("x"), QString()};
  EXPECT_EQ(UpQuerer::CheckLocalFile(makeFile(QStringLiteral("a.doc"), 3)), kCrLf + kBlocked + QStringLiteral(","));
  EXPECT_EQ(UpQuerer::CheckContent(QStringLiteral("x")), kCrLf + kBlocked + QStringLiteral(",x,"));
  EXPECT_EQ(UpQuerer::CheckContent(QString()), QString());
}

TEST_F(TaskRulesTest, CheckContentLimitsTheLengthAndTheWords) {
  Variable::BlockKeys = {QStringLiteral("色情"), QStringLiteral("病毒")};
  struct Case {
    QString text;
    QString expected;
  };
  // Length is counted in characters, not bytes: 3000 Chinese characters pass and 3001 letters do
  // not. Both reasons can appear together, length first. The fourth text has its two words in the
  // opposite order to BlockKeys, and the reason follows BlockKeys.
  const QList<Case> cases = {
      {QString(), {}},
      {QString(3000, QChar(u'字')), {}},
      {QString(3001, QLatin1Char('a')), QStringLiteral("文件介绍须在3000字以内")},
      {QStringLiteral("含病毒和色情"), kCrLf + kBlocked + QStringLiteral(",色情,病毒")},
      {QString(3000, QLatin1Char('a')) + QStringLiteral("病毒"),
       QStringLiteral("文件介绍须在3000字以内") + kCrLf + kBlocked + QStringLiteral(",病毒")},
  };
  for (const Case& c : cases) EXPECT_EQ(UpQuerer::CheckContent(c.text), c.expected) << c.text.left(20).toStdString();
}

TEST_F(TaskRulesTest, TagAnswersReadAsNumbersOnlyWhenWhole) {
  struct Case {
    const char* answer;
    std::optional<qint32> number;
  };
  // Outer spaces and a sign are allowed, but trailing letters, fractions and values beyond 32 bits
  // give no number. The empty optional keeps such answers distinct from a genuine 0.
  const Case cases[] = {
      {"0", 0},
      {"1234", 1234},
      {" 12 ", 12},
      {"-5", -5},
      {"+7", 7},
      {"2147483647", 2147483647},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1.5", std::nullopt},
      {"12a", std::nullopt},
      {"99999999999", std::nullopt},
      {"文件已被禁止", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(UpQuerer::tagAnswerNumber(QString::fromUtf8(c.answer)), c.number) << c.answer;
}

// Everything after the first colon is returned, so "Fail:a:b" gives "a:b". The prefix must be
// exactly "Success" or "Fail": "success:5" and "Other:5" give an empty string, just like a reply
// with no colon.
TEST_F(TaskTagRulesTest, CheckFileTagReadsTheServiceAnswer) {
  struct Case {
    const char* reply;  // null: no reply set, the service's own answer
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, "0"},           {"Success:0", "0"},
      {"Success:1234", "1234"}, {"Fail:该文件已被禁止上传", "该文件已被禁止上传"},
      {"Fail:a:b", "a:b"},      {"Success:", ""},
      {"no colon here", ""},    {"Other:5", ""},
      {"success:5", ""},        {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply ? c.reply : "(none)");
    // A new tag per case keeps a reply scripted earlier from answering this one.
    const QString tag = randomTag();
    if (c.reply) setTagReply(tag, QString::fromUtf8(c.reply));
    EXPECT_EQ(UpQuerer::CheckFileTag(tag), QString::fromUtf8(c.expected));
  }
  const QString held = randomTag();
  // With a fid set for the tag, the service answers with that number instead of 0.
  TasksKit::uploadControl({{QStringLiteral("tag"), held}, {QStringLiteral("fid"), 5678}});
  EXPECT_EQ(UpQuerer::CheckFileTag(held), QStringLiteral("5678"));
}

TEST_F(TaskTagRulesTest, AnUnreachableServiceGivesTheEmptyAnswer) {
  // Listening briefly finds a free port, which then refuses connections. The result is the same
  // empty string that a malformed reply gives, so callers cannot tell the two apart.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  qputenv("VELTRO_SITE_ROOT", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());
  EXPECT_EQ(UpQuerer::CheckFileTag(randomTag()), QString());
}

class TaskAcceptTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // As many eggs as flowers is still allowed; the limit is crossed at 7. The sizes are text,
    // which lets a case below store something that is no number.
    Variable::CurUser.Flower = 6;
    Variable::CurUser.Egg = 6;
    Variable::CurUser.SpaceSize = QStringLiteral("1000000");
    Variable::CurUser.FileSize = QStringLiteral("0");
    Variable::BlockKeys = {QStringLiteral("病毒")};
  }
  // A task that passes every rule; its tag is new to the service.
  MessionInfo validTask(const QString& name = QStringLiteral("good.mp3"), qint64 size = 1000) {
    MessionInfo task;
    task.setLocalFile(makeFile(name, size));
    task.setFETag(randomTag());
    task.setpTypeID(1);
    task.setmTypeID(101);
    task.setContent(QStringLiteral("一首歌"));
    return task;
  }
};

// The untouched task is accepted first, so each reason below stems from the change its case makes.
// Every step's reason is preceded by a line break, and some reasons begin with one of their own,
// hence the doubled breaks for a missing file and for a blocked word. The missing file is reported
// twice, by the local file check and as an empty file. In the last case the description comes
// before the category. Among the unsavable characters, the emoji is shown whole and the ordinary
// "?" is not blamed.
TEST_F(TaskAcceptTest, EveryStepAddsItsReasonInOrder) {
  EXPECT_EQ(validTask().ifCanAccept(), QString());

  struct Case {
    const char* what;
    std::function<void(MessionInfo&)> change;
    QString expected;
  };
  const QList<Case> cases = {
      {"no primary category", [](MessionInfo& t) { t.setpTypeID(0); }, QStringLiteral("\r\n分类必须选择")},
      {"no secondary category", [](MessionInfo& t) { t.setmTypeID(0); }, QStringLiteral("\r\n分类必须选择")},
      {"more eggs than flowers", [](MessionInfo&) { Variable::CurUser.Egg = 7; },
       QStringLiteral("\r\n您的鸡蛋太多 （鸡蛋数大于鲜花数）")},
      {"missing file", [](MessionInfo& t) { QFile::remove(t.LocalFile()); },
       QStringLiteral("\r\n\r\n文件大小为0\r\n空文件")},
      {"refused tag", [](MessionInfo& t) { setTagReply(t.FETag(), QStringLiteral("Fail:文件被禁止")); },
       QStringLiteral("\r\n文件被禁止")},
      // Not an empty reason: the user is told why.
      {"unusable tag answer", [](MessionInfo& t) { setTagReply(t.FETag(), QStringLiteral("junk")); },
       QStringLiteral("\r\n无法确认文件标识：服务没有给出可用的回答，请稍后再试。")},
      {"a description character outside the code page",
       [](MessionInfo& t) { t.setContent(QStringLiteral("好歌\U0001F600\u0627?")); },
       QStringLiteral("\r\n文件介绍含有无法保存的字符（请删去或换成中文字符）：\U0001F600\u0627")},
      {"not enough space", [](MessionInfo&) { Variable::CurUser.SpaceSize = QStringLiteral("999"); },
       QStringLiteral("\r\n空间不足")},
      {"space not a number", [](MessionInfo&) { Variable::CurUser.SpaceSize = QStringLiteral("lots"); },
       QStringLiteral("\r\n空间不足")},
      {"used space counts",
       [](MessionInfo&) {
         // Free space is 2000 - 1001 = 999, one byte short of the 1000-byte file.
         Variable::CurUser.SpaceSize = QStringLiteral("2000");
         Variable::CurUser.FileSize = QStringLiteral("1001");
       },
       QStringLiteral("\r\n空间不足")},
      {"blocked word in the description", [](MessionInfo& t) { t.setContent(QStringLiteral("病毒")); },
       QStringLiteral("\r\n\r\n文件名含有被禁止的字符串：,病毒")},
      {"description too long and no category",
       [](MessionInfo& t) {
         t.setContent(QString(3001, QLatin1Char('a')));
         t.setpTypeID(0);
       },
       QStringLiteral("\r\n文件介绍须在3000字以内\r\n分类必须选择")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Some cases change these globals rather than the task, so they are restored before each one;
    // otherwise a failure would carry over into the next.
    Variable::CurUser.Egg = 6;
    Variable::CurUser.SpaceSize = QStringLiteral("1000000");
    Variable::CurUser.FileSize = QStringLiteral("0");
    // Built anew each time because one case deletes the file. The change comes after, since the
    // tag cases script a reply for the tag this task already has.
    MessionInfo task = validTask();
    c.change(task);
    EXPECT_EQ(task.ifCanAccept(), c.expected);
  }
}

// Free space is 1500 - 500 = 1000, so a 1000-byte file just fits and 1001 bytes do not.
TEST_F(TaskAcceptTest, ExactFreeSpacePassesAndAPageExtensionDoesNot) {
  Variable::CurUser.SpaceSize = QStringLiteral("1500");
  Variable::CurUser.FileSize = QStringLiteral("500");
  EXPECT_EQ(validTask(QStringLiteral("fits.bin"), 1000).ifCanAccept(), QString());
  EXPECT_EQ(validTask(QStringLiteral("over.bin"), 1001).ifCanAccept(), QStringLiteral("\r\n空间不足"));
  EXPECT_EQ(validTask(QStringLiteral("page.HTML")).ifCanAccept(), QStringLiteral("\r\n不允许上传的文件类型"));
  EXPECT_EQ(validTask(QStringLiteral("page.htm")).ifCanAccept(), QString());
}

// A numeric tag answer is no refusal, even when it is not 0; here the service answers 99.
TEST_F(TaskAcceptTest, AFileTheServiceHoldsIsAccepted) {
  MessionInfo task = validTask();
  TasksKit::uploadControl({{QStringLiteral("tag"), task.FETag()}, {QStringLiteral("fid"), 99}});
  EXPECT_EQ(task.ifCanAccept(), QString());
}

}  // namespace
