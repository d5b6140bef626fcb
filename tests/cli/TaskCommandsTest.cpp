/*
 * Drives the task commands of veltroctl as a separate process and checks exit status, both output
 * streams and what the dev service holds afterwards. The usual path is a generated file, an add
 * that stores a task in the test's program folder, a run that uploads it, and list or remove to
 * see what is left. ctl() appends the test's user to the command line, local() names none. The tag
 * computed in the test from the same file ties together the listing, the service's prepared
 * answers and the removals. Status 0 means done, 1 a refusal, an exclusion or a cancel, 2 a usage
 * error.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "client/digest/FileTag.h"
#include "tests/support/DevService.h"
#include "tests/cli/VeltroctlFixture.h"

namespace {

class TaskCliTest : public VeltroctlServiceTest {
 protected:
  // Decodes each word as UTF-8, so Chinese descriptions reach the process intact; the result is
  // appended to a list that starts with the file's path.
  static QStringList cat(std::initializer_list<const char*> words) {
    QStringList out;
    for (const char* w : words) out << QString::fromUtf8(w);
    return out;
  }
};

TEST_F(TaskCliTest, AddListRemove) {
  const QString path = makeFile(QStringLiteral("歌曲.mp3"), 4000);
  CtlResult r =
      ctl(QStringLiteral("add"), QStringList{path} + cat({"--ptype", "1", "--mtype", "101", "--desc", "好歌"}));
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // The tag is computed here and not taken from the output, so the check on stdout compares two
  // separate results.
  const QString tag = SubM::GetFileTag(path);
  EXPECT_EQ(r.out, tag + QLatin1Char('\n'));

  r = local(QStringLiteral("list"));
  EXPECT_EQ(r.status, 0);
  // A line reads index(state), name, a field that is empty here, then '>' and the tag, with tabs
  // between them. The leading "0(0)" is the same index 0 and state 0 that the JSON form gives
  // below.
  EXPECT_EQ(r.out, QStringLiteral("0(0)\t歌曲.mp3\t\t>") + tag + QLatin1Char('\n'));
  r = local(QStringLiteral("list"), {QStringLiteral("--json")});
  EXPECT_EQ(r.status, 0);
  const QJsonArray tasks = QJsonDocument::fromJson(r.out.toUtf8()).object().value(QStringLiteral("tasks")).toArray();
  ASSERT_EQ(tasks.size(), 1) << r.out.toStdString();
  // Comparing whole objects also fails on an additional key, so a new field in the JSON has to be
  // added here.
  EXPECT_EQ(tasks.at(0).toObject(), (QJsonObject{{QStringLiteral("index"), 0},
                                                 {QStringLiteral("state"), 0},
                                                 {QStringLiteral("name"), QStringLiteral("歌曲.mp3")},
                                                 {QStringLiteral("tag"), tag}}));

  // The same file again is one task.
  r = ctl(QStringLiteral("add"), QStringList{path} + cat({"--ptype", "1", "--mtype", "101", "--desc", "x"}));
  EXPECT_EQ(r.status, 0);
  // Each task is one line ending in a newline, so counting newlines counts tasks; a second entry
  // for the same file would give 2.
  EXPECT_EQ(local(QStringLiteral("list")).out.count(QLatin1Char('\n')), 1);

  // A tag that no task has is status 1, not a usage error. The second text would match every row
  // if it were read as part of a condition; that the real tag can still be removed afterwards
  // shows that neither call took the task away.
  EXPECT_EQ(local(QStringLiteral("remove"), {randomTag()}).status, 1);
  EXPECT_EQ(local(QStringLiteral("remove"), {QStringLiteral("x' or '1'='1")}).status, 1);
  EXPECT_EQ(local(QStringLiteral("remove"), {tag}).status, 0);
  EXPECT_EQ(local(QStringLiteral("list")).out, QString());
}

TEST_F(TaskCliTest, AddShowsTheRefusalsAndStoresNothing) {
  struct Case {
    const char* what;
    QString file;
    QStringList args;
    QString message;
  };
  // Each case breaks one rule and keeps the other options acceptable, so the message can be traced
  // to that rule: a word in the name, 0 bytes, the .asp ending, --ptype 0, and a missing --desc
  // without --yes.
  const QList<Case> cases = {
      {"blocked word", makeFile(QStringLiteral("病毒样本.txt"), 10),
       cat({"--ptype", "1", "--mtype", "101", "--desc", "d"}), QStringLiteral("文件名含有被禁止的字符串：,病毒")},
      {"empty file", makeFile(QStringLiteral("empty.txt"), 0), cat({"--ptype", "1", "--mtype", "101", "--desc", "d"}),
       QStringLiteral("文件大小为0")},
      {"page type", makeFile(QStringLiteral("page.asp"), 10), cat({"--ptype", "1", "--mtype", "101", "--desc", "d"}),
       QStringLiteral("不允许上传的文件类型")},
      {"no category", makeFile(QStringLiteral("nocat.txt"), 10), cat({"--ptype", "0", "--mtype", "101", "--desc", "d"}),
       QStringLiteral("分类必须选择")},
      {"empty description without --yes", makeFile(QStringLiteral("nodesc.txt"), 10),
       cat({"--ptype", "1", "--mtype", "101"}),
       QStringLiteral("不填写任何简介信息，您的文件将不会通过审核，要继续么？")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CtlResult r = ctl(QStringLiteral("add"), QStringList{c.file} + c.args);
    // A refusal goes to stderr and leaves stdout empty, so a script that reads the tag from stdout
    // gets nothing.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    EXPECT_EQ(r.out, QString());
  }
  // Checked once after the loop: a single stored task from any of the cases would show up here.
  EXPECT_EQ(local(QStringLiteral("list")).out, QString());

  // Yes to the empty description stores it.
  const CtlResult yes = ctl(QStringLiteral("add"), QStringList{makeFile(QStringLiteral("yes.txt"), 10)} +
                                                       cat({"--ptype", "1", "--mtype", "101", "--yes"}));
  EXPECT_EQ(yes.status, 0) << yes.err.toStdString();
}

TEST_F(TaskCliTest, AFileTheServiceHoldsIsNamedAndStillAdded) {
  const QString path = makeFile(QStringLiteral("known.bin"), 3000);
  // Has to come before add, which is the command expected to report the file. The fid 4242 set
  // here comes back in the page name fileview-4242.html.
  TasksKit::uploadControl({{QStringLiteral("tag"), SubM::GetFileTag(path)}, {QStringLiteral("fid"), 4242}});
  const CtlResult r =
      ctl(QStringLiteral("add"), QStringList{path} + cat({"--ptype", "1", "--mtype", "101", "--desc", "d"}));
  // The notice is only information: it is written to stderr while the status stays 0.
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(
      r.err.contains(QStringLiteral("已存在的文件，您可以继续上传，但是文件被下载时您将不会获得任何金币。\r\n") +
                     DevService::httpBase() + QStringLiteral("fileview-4242.html")))
      << r.err.toStdString();
}

TEST_F(TaskCliTest, UsageErrors) {
  const QString path = makeFile(QStringLiteral("u.txt"), 10);
  // In order: no category options, a --ptype that is not a number, an unknown --mode, no file, and
  // a lock password announced without --mode locked. ctl() supplies --user each time, so a missing
  // user is not what is refused.
  for (const QStringList& args : {QStringList{path}, QStringList{path} + cat({"--ptype", "x", "--mtype", "1"}),
                                  QStringList{path} + cat({"--ptype", "1", "--mtype", "1", "--mode", "open"}),
                                  cat({"--ptype", "1", "--mtype", "1"}),
                                  QStringList{path} + cat({"--ptype", "1", "--mtype", "1", "--lock-password-stdin"})}) {
    const CtlResult r = ctl(QStringLiteral("add"), args);
    EXPECT_EQ(r.status, 2) << args.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("usage"))) << r.err.toStdString();
  }
  EXPECT_EQ(ctl(QStringLiteral("run"), cat({"--on-existing", "maybe"})).status, 2);
  EXPECT_EQ(local(QStringLiteral("remove")).status, 2);
  EXPECT_EQ(local(QStringLiteral("list"), {QStringLiteral("extra")}).status, 2);
}

TEST_F(TaskCliTest, RunRegistersAndExcludesWithTheirTexts) {
  // Both files have 20000 bytes and differ only by the seed in the last argument, which gives them
  // different tags; the answer prepared below must hit one of them and not the other.
  const QString good = makeFile(QStringLiteral("good.bin"), 20000, 1);
  const QString bad = makeFile(QStringLiteral("bad.bin"), 20000, 2);
  const QStringList opts = cat({"--ptype", "2", "--mtype", "201", "--mode", "locked", "--lock-password-stdin",
                                "--password-stdin", "--desc", "d"});
  // Stdin carries the account password on the first line and the lock password on the second,
  // although the options are given in the opposite order. Swapping the lines would make the
  // account password the lock value.
  ASSERT_EQ(ctl(QStringLiteral("add"), QStringList{bad} + opts, password.toUtf8() + "\nlock-one\n").status, 0);
  ASSERT_EQ(ctl(QStringLiteral("add"), QStringList{good} + opts, password.toUtf8() + "\nlock-two\n").status, 0);
  // Set after both adds, so the refusal is met by run. The "Fail:" in front marks the reply as a
  // refusal and is not part of the text expected in the output.
  TasksKit::uploadControl({{QStringLiteral("tag"), SubM::GetFileTag(bad)},
                           {QStringLiteral("reply"), QStringLiteral("Fail:该文件已被禁止")}});

  const CtlResult r = ctl(QStringLiteral("run"), {});
  EXPECT_EQ(r.status, 1);  // one task was excluded
  EXPECT_TRUE(r.out.contains(QStringLiteral("文件由于以下原因，从当前任务中排除：\n\n该文件已被禁止\n")) ||
              r.out.contains(QStringLiteral("文件由于以下原因，从当前任务中排除：\r\n\r\n该文件已被禁止\n")))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("添加文件到数据库....\n文件上传成功.\n更新用户信息.....\n完成.\n")))
      << r.out.toStdString();
  // The uploaded task has left the list, while the excluded one stays with state 3. A cancelled
  // task stays with state 2, as the test of --on-existing shows.
  EXPECT_EQ(local(QStringLiteral("list")).out,
            QStringLiteral("0(3)\tbad.bin\t\t>") + SubM::GetFileTag(bad) + QLatin1Char('\n'));
  const QJsonArray held = files();
  ASSERT_EQ(held.size(), 1);
  EXPECT_EQ(held[0].toObject()[QStringLiteral("FileLockType")].toString(), QStringLiteral("2"));
  // The service is expected to hold the digest of the lock password in the md5 command's default
  // form. That command ends its output with a newline, which is why one is added to the held
  // value.
  const CtlResult digest = runVeltroctl({QStringLiteral("md5"), QStringLiteral("lock-two")});
  EXPECT_EQ(held[0].toObject()[QStringLiteral("FileLockValue")].toString() + QLatin1Char('\n'), digest.out);
  // lock-one belongs to bad.bin, the task that is still listed, so this looks for the plain
  // password where a locked task remains.
  EXPECT_FALSE(folder->read(QStringLiteral("MessionData.xml")).contains("lock-one"));

  // An excluded task is not taken again: nothing left to do.
  const CtlResult again = ctl(QStringLiteral("run"), {});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, QString());
}

TEST_F(TaskCliTest, OnExistingAnswersTheQuestionAboutAFileOnTheServer) {
  struct Case {
    const char* answer;
    int status;
    bool registered;
  };
  // Only cancel leaves the file unregistered and makes run end with 1; the other two answers lead
  // to a complete upload.
  const Case cases[] = {{"cancel", 1, false}, {"resume", 0, true}, {"overwrite", 0, true}};
  // Incremented before use, so the cases get seeds 11, 12 and 13 and thus different contents.
  int seed = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const QString name = QStringLiteral("partial-%1.bin").arg(c.answer);
    const QString path = makeFile(name, 200000, quint32(++seed));
    // A smaller file of the same name on the server: a new task asks what to do.
    const QString remote = uploaded(name);
    // The user's folder need not exist before a first upload, and opening the file for writing
    // does not create it.
    QDir().mkpath(QFileInfo(remote).absolutePath());
    QFile partial(remote);
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    // For resume the server holds the true first 50000 of 200000 bytes, so sending the other
    // 150000 completes the file. For overwrite it holds 50000 times 'z': if the upload were
    // continued instead of started anew, these would remain and the byte comparison below would
    // fail.
    partial.write(c.answer == std::string("overwrite") ? QByteArray(50000, 'z')
                                                       : TasksKit::fileBytes(path).left(50000));
    // Closing flushes the data, so that the server sees all 50000 bytes when run asks for the
    // size.
    partial.close();

    ASSERT_EQ(
        ctl(QStringLiteral("add"), QStringList{path} + cat({"--ptype", "1", "--mtype", "101", "--desc", "d"})).status,
        0);
    const CtlResult r = ctl(QStringLiteral("run"), cat({"--on-existing", c.answer}));
    EXPECT_EQ(r.status, c.status) << r.out.toStdString() << r.err.toStdString();
    // The question is shown even though the option has already answered it.
    EXPECT_TRUE(r.err.contains(QStringLiteral("服务器有一同名文件"))) << r.err.toStdString();
    if (c.registered) {
      EXPECT_EQ(TasksKit::fileBytes(remote), TasksKit::fileBytes(path));
    } else {
      EXPECT_TRUE(r.out.contains(QStringLiteral("User Cancel."))) << r.out.toStdString();
      EXPECT_TRUE(local(QStringLiteral("list")).out.startsWith(QStringLiteral("0(2)\t") + name));
      // Cancel keeps the task in the list; removing it lets the next case start with an empty one.
      ASSERT_EQ(local(QStringLiteral("remove"), {SubM::GetFileTag(path)}).status, 0);
    }
  }
  // One registration each for resume and overwrite, none for cancel.
  EXPECT_EQ(files().size(), 2);
}

TEST_F(TaskCliTest, UploadOfAHundredMegabytesFromAFreshProgramFolder) {
  // A program folder of its own with the deliverables, and a Windows folder in which nothing is
  // registered yet: the first add installs the digest server.
  const QString program = folder->file(QStringLiteral("program"));
  QDir().mkpath(program);
  // QFile::copy takes the permissions along, so the copied programs stay executable.
  for (const char* name : {"veltroctl", "veltroctl-commands.so", "Digestor.dll", "regsvr32"}) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRO_PROGRAM_DIR "/") + QString::fromLatin1(name),
                            program + QLatin1Char('/') + QString::fromLatin1(name)));
  }
  const QString windows = folder->file(QStringLiteral("windows"));
  const QString path = makeFile(QStringLiteral("大文件.bin"), 100 * 1000 * 1000, 77);

  QProcessEnvironment e = env();
  e.insert(QStringLiteral("VELTRO_WINDIR"), windows);
  QProcess p;
  p.setProcessEnvironment(e);
  // No --folder is given here, unlike in ctl(): the program works on the folder it lies in, which
  // is why MessionData.xml is expected beside it below.
  p.start(program + QStringLiteral("/veltroctl"), QStringList{QStringLiteral("upload"), path} +
                                                      cat({"--ptype", "3", "--mtype", "301", "--desc", "一百兆"}) +
                                                      QStringList{QStringLiteral("--user"), user});
  ASSERT_TRUE(p.waitForFinished(300000));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  const QString err = QString::fromUtf8(p.readAllStandardError());
  ASSERT_EQ(p.exitCode(), 0) << out.toStdString() << err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(windows + QStringLiteral("/system32/Digestor.dll")));
  EXPECT_TRUE(out.contains(QStringLiteral("文件上传成功.")));
  const QJsonArray held = files();
  ASSERT_EQ(held.size(), 1);
  EXPECT_EQ(held[0].toObject()[QStringLiteral("FileSize")].toString(), QStringLiteral("100000000"));
  // The first line of stdout is the tag, as with add, and the service must have registered the
  // file under it.
  EXPECT_EQ(held[0].toObject()[QStringLiteral("FileETag")].toString(), out.section(QLatin1Char('\n'), 0, 0));
  EXPECT_EQ(QFileInfo(uploaded(QStringLiteral("大文件.bin"))).size(), 100000000);
  EXPECT_TRUE(QFile::exists(program + QStringLiteral("/MessionData.xml")));
  QFile::remove(uploaded(QStringLiteral("大文件.bin")));
}

}  // namespace
