/*
 * Runs the built veltroctl as a separate process and checks what a user or a script sees: exit
 * status, which stream gets the text, character encoding and shell completion. Most tests go
 * through runVeltroctl(); those that need their own environment, a shell or a terminal use run().
 * The completion tests take their command names from the program's usage text through
 * listedCommands(), so a newly listed command is checked against both completion files without a
 * change here. Bad arguments are expected to give status 2, nothing on stdout.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include "client/digest/Md5Encrypt.h"
#include "client/tasks/MessionStore.h"
#include "platform/Cp936.h"
#include "tests/support/TestFolder.h"
#include "tests/support/Veltroctl.h"

namespace {

// The directory is a string literal supplied by the build, joined to the name at compile time.
// Needed where the program is started through a shell script or script(1).
const QString kVeltroctl = QStringLiteral(VELTRO_PROGRAM_DIR "/veltroctl");

// Output stays as raw bytes so that a test can compare encodings. A status of -1 means there was
// no normal exit: the program did not start, ran out of time or crashed.
struct Outcome {
  int status = -1;
  QByteArray out;
  QByteArray err;
};

Outcome run(const QString& program, const QStringList& args,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  // A program that reads its standard input gets end of file at once instead of waiting until the
  // timeout.
  p.closeWriteChannel();
  // Also false when the program could not be started. After a timeout the process is killed and
  // given five seconds to go; its output so far is dropped.
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished(5000);
    return {};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          p.readAllStandardError()};
}

// The command names of the whole usage, as it lists them.
QStringList listedCommands() {
  const CtlResult help = runVeltroctl({QStringLiteral("--help")});
  // Keeps the text between the "commands:" heading and the next blank line. From a line such as "
  // md5   prints ..." the loop then takes "md5". Without the heading the result is an empty list.
  const QString commands = help.out.section(QStringLiteral("commands:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
  QStringList names;
  for (const QString& line : commands.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    names << line.trimmed().section(QLatin1Char(' '), 0, 0);
  return names;
}

TEST(VeltroctlConventions, HelpGoesToStdoutWithStatusZero) {
  for (const QStringList& args :
       {QStringList{"--help"}, QStringList{"-h"}, QStringList{"help"}, QStringList{"--folder", "/nowhere", "help"}}) {
    // Names the arguments in the failure message, since all forms share the same checks.
    SCOPED_TRACE(args.join(' ').toStdString());
    const CtlResult r = runVeltroctl(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, QString());
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("usage: veltroctl [--folder DIR] COMMAND [ARGS]\n")))
        << r.out.toStdString();
    // One line for each command: its name and what it does.
    EXPECT_TRUE(r.out.contains(QRegularExpression(QStringLiteral("\n  md5 +prints the text digest of TEXT\n"))));
    EXPECT_TRUE(r.out.contains(QRegularExpression(QStringLiteral("\n  upload +add, then run, in one session\n"))));
  }
  const QStringList listed = listedCommands();
  // A minimum, not the full list: further commands in the usage do not fail the test.
  for (const char* command : {"account", "add", "categories", "describe", "install", "list", "login", "md5", "remove",
                              "run", "split", "tag", "upload", "version"}) {
    EXPECT_TRUE(listed.contains(QLatin1String(command))) << command;
  }
}

// "help COMMAND" and "COMMAND --help" alike, for the launcher's own commands and the module's.
TEST(VeltroctlConventions, OneCommandsHelpListsItsOptions) {
  // usage must begin the output, while option may stand anywhere in it. A usage without a line end
  // therefore pins only the start of that line.
  struct Case {
    QStringList args;
    const char* usage;
    const char* option;
  };
  // In the third case -h follows a usable argument: help still wins over computing a digest.
  const Case cases[] = {
      {{"help", "md5"}, "usage: veltroctl md5 TEXT [--bits 16|32]\n", "--bits 16|32"},
      {{"md5", "--help"}, "usage: veltroctl md5 TEXT [--bits 16|32]\n", "--bits 16|32"},
      {{"md5", "abc", "-h"}, "usage: veltroctl md5 TEXT [--bits 16|32]\n", "--bits 16|32"},
      {{"help", "version"}, "usage: veltroctl version [--json]\n", "--json"},
      {{"split", "--help"}, "usage: veltroctl split NAME --type 1|2|3\n", "--type 1|2|3"},
      {{"account", "--help"}, "usage: veltroctl account [--json]", "--password-stdin"},
      {{"upload", "-h"}, "usage: veltroctl upload FILE", "--on-existing WHAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CtlResult r = runVeltroctl(c.args);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QString::fromUtf8(c.usage))) << r.out.toStdString();
    // The heading has to be followed directly by an indented line, so an empty options section
    // fails.
    EXPECT_TRUE(r.out.contains(QStringLiteral("\noptions:\n  "))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String(c.option))) << r.out.toStdString();
  }
  const CtlResult unknown = runVeltroctl({QStringLiteral("help"), QStringLiteral("nosuch")});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(unknown.err.contains(QStringLiteral("unknown command nosuch")));
  EXPECT_EQ(unknown.out, QString());
}

TEST(VeltroctlConventions, VersionOptionAndJson) {
  const CtlResult plain = runVeltroctl({QStringLiteral("--version")});
  EXPECT_EQ(plain.status, 0);
  // The version is written out here and again in the JSON check below; both change together with
  // the program's version.
  EXPECT_EQ(plain.out, QStringLiteral("2.0.107\n"));
  const CtlResult json = runVeltroctl({QStringLiteral("version"), QStringLiteral("--json")});
  EXPECT_EQ(json.status, 0);
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json.out.toUtf8(), &error);
  // Stops the test here on invalid JSON, printing the output, before the document is looked into.
  ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
  EXPECT_EQ(document.object().value(QStringLiteral("version")).toString(), QStringLiteral("2.0.107"));
  EXPECT_EQ(runVeltroctl({QStringLiteral("--bogus")}).status, 2);
}

// Both commands about titles take the kind by its one-digit number, nothing else, and say so
// before any work (describe would ask the service).
TEST(VeltroctlConventions, TheTitleKindIsOneOfThreeDigits) {
  for (const char* command : {"split", "describe"}) {
    // The kinds tried are a missing option, a digit out of range, a leading zero and a word. "01"
    // would equal 1 as a number, so the program has to judge the text itself.
    for (const QStringList& type : {QStringList{}, QStringList{QStringLiteral("--type"), QStringLiteral("4")},
                                    QStringList{QStringLiteral("--type"), QStringLiteral("01")},
                                    QStringList{QStringLiteral("--type"), QStringLiteral("music")}}) {
      SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(command), type.join(u' ')).toStdString());
      // The title "x" is present each time, which leaves --type as the only thing to complain
      // about.
      const CtlResult r = runVeltroctl(QStringList{QLatin1String(command), QStringLiteral("x")} + type);
      EXPECT_EQ(r.status, 2);
      EXPECT_TRUE(r.err.contains(QStringLiteral("--type must be 1 (music), 2 (films) or 3 (software)")))
          << r.err.toStdString();
      EXPECT_EQ(r.out, QString());
    }
  }
}

// After "--" a word that looks like an option is an argument.
TEST(VeltroctlConventions, DoubleDashEndsTheOptions) {
  const CtlResult r = runVeltroctl({QStringLiteral("md5"), QStringLiteral("--bits"), QStringLiteral("32"),
                                    QStringLiteral("--"), QStringLiteral("--help")});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  // Had "--help" been taken as an option, the usage would be printed here instead of the digest of
  // that word.
  EXPECT_EQ(r.out.trimmed(), Md5Encrypt::shared().Md5(QStringLiteral("--help"), 32));
  const CtlResult split = runVeltroctl({QStringLiteral("split"), QStringLiteral("--type"), QStringLiteral("1"),
                                        QStringLiteral("--"), QStringLiteral("--七里香")});
  EXPECT_EQ(split.status, 0) << split.err.toStdString();
  // A command's options after "--" are not taken.
  EXPECT_EQ(runVeltroctl({QStringLiteral("md5"), QStringLiteral("abc"), QStringLiteral("--"), QStringLiteral("--bits"),
                          QStringLiteral("32")})
                .status,
            2);
}

// A GB18030 locale built for the test (localedef, no root needed): its arguments and output
// are in that character set.
class Gb18030Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString locales = folder.file(QStringLiteral("locales"));
    QDir().mkpath(locales);
    const Outcome made =
        run(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("zh_CN"), QStringLiteral("-f"),
                                          QStringLiteral("GB18030"), locales + QStringLiteral("/zh_CN.GB18030")});
    // The written file decides, not the exit status: localedef can report warnings through its
    // status and still write the locale. A failed assertion here keeps the test body from running.
    ASSERT_TRUE(QFileInfo::exists(locales + QStringLiteral("/zh_CN.GB18030/LC_CTYPE")))
        << "localedef (package locales) failed: " << made.err.toStdString();
    // LOCPATH sends the C library to this folder for its locales. Only env is changed, so the test
    // process keeps its own locale.
    env.insert(QStringLiteral("LOCPATH"), locales);
    env.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.GB18030"));
    // LC_ALL and LC_CTYPE take precedence over LANG; one inherited from the caller would hide the
    // locale chosen above.
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_CTYPE"));
  }

  // veltroctl with arguments given as bytes: a shell script carries them unchanged.
  Outcome ctl(const QByteArray& arguments) {
    const QString script = folder.file(QStringLiteral("run.sh"));
    QFile file(script);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // exec replaces the shell, so the status returned is veltroctl's own. The arguments become
    // shell source and callers put values in single quotes: the second byte of a code page 936
    // character can equal an ASCII sign such as the backslash, which the quotes keep literal.
    file.write("exec \"" + kVeltroctl.toUtf8() + "\" " + arguments + "\n");
    file.close();
    return run(QStringLiteral("/bin/sh"), {script}, env);
  }

  TestFolder folder;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

TEST_F(Gb18030Test, ArgumentsAreDecodedAndOutputEncodedInTheLocalesCharacterSet) {
  const QString text = QStringLiteral("密码");
  // GB18030 keeps the two-byte codes of code page 936 for these characters, so Cp936 can build
  // both the arguments and the expected output.
  const Outcome digest = ctl("md5 '" + Cp936::encode(text) + "' --bits 32");
  EXPECT_EQ(digest.status, 0) << digest.err.toStdString();
  // The expected digest is computed from the same text in this process; arguments decoded in
  // another character set would give a different one.
  EXPECT_EQ(QString::fromLatin1(digest.out).trimmed(), Md5Encrypt::shared().Md5(text, 32));

  const Outcome split = ctl("split '" + Cp936::encode(QStringLiteral("七里香-后来")) + "' --type 1");
  EXPECT_EQ(split.status, 0) << split.err.toStdString();
  // The title is cut at the hyphen and each part gets a bar in front. Comparing bytes makes UTF-8
  // output fail even though it would read the same.
  EXPECT_EQ(split.out, Cp936::encode(QStringLiteral("|七里香|后来\n")));

  // The module's commands and its messages too.
  const Outcome tagged =
      ctl("--folder '" + folder.path().toUtf8() + "' remove '" + Cp936::encode(QStringLiteral("标签")) + "'");
  // Status 1, not 2: the command line is well formed and the removal itself fails.
  EXPECT_EQ(tagged.status, 1);
  EXPECT_TRUE(tagged.err.contains(Cp936::encode(QStringLiteral("标签")))) << tagged.err.toStdString();
}

class ListTest : public ::testing::Test {
 protected:
  // The template file stands for a task list without entries, so in the piped case any output at
  // all would be the header.
  void SetUp() override { folder.write(QStringLiteral("MessionData.xml"), MessionStore::templateBytes()); }
  TestFolder folder;
};

// The header is for a person at a terminal; a pipe gets the lines alone.
TEST_F(ListTest, HeaderOnlyOnATerminal) {
  const CtlResult piped = runVeltroctl({QStringLiteral("--folder"), folder.path(), QStringLiteral("list")});
  EXPECT_EQ(piped.status, 0) << piped.err.toStdString();
  EXPECT_EQ(piped.out, QString());
  // script(1) gives the command a terminal.
  const QString command =
      QStringLiteral("'") + kVeltroctl + QStringLiteral("' --folder '") + folder.path() + QStringLiteral("' list");
  // -e hands on the exit status of the command, so the check below concerns veltroctl and not
  // script; -q leaves out script's own messages, and /dev/null takes the recording.
  const Outcome terminal =
      run(QStringLiteral("script"), {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")});
  EXPECT_EQ(terminal.status, 0) << terminal.err.toStdString();
  EXPECT_TRUE(terminal.out.startsWith("INDEX(STATE)\tNAME\t\t>TAG")) << terminal.out.toStdString();

  const CtlResult json =
      runVeltroctl({QStringLiteral("--folder"), folder.path(), QStringLiteral("list"), QStringLiteral("--json")});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(QJsonDocument::fromJson(json.out.toUtf8()).object().value(QStringLiteral("tasks")).toArray().size(), 0);
}

// The completion files know every command the usage lists and each command's options.
TEST(VeltroctlCompletion, BashOffersTheCommandsAndTheirOptions) {
  const QString file = QStringLiteral(VELTRO_SOURCE_DIR "/cli/completion/veltroctl.bash");
  // Imitates a press of Tab: fills the variables bash hands to a completion function, calls it and
  // prints the replies one to a line. The last word is the one being completed, so "veltroctl ''"
  // makes two words and COMP_CWORD 1.
  const auto complete = [&](const QString& line) {
    const QString script = QStringLiteral(
                               "source '%1'; COMP_WORDS=(%2); COMP_CWORD=$((${#COMP_WORDS[@]}-1)); _veltroctl; "
                               "printf '%s\\n' \"${COMPREPLY[@]}\"")
                               .arg(file, line);
    return QString::fromUtf8(run(QStringLiteral("bash"), {QStringLiteral("-c"), script}).out)
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  };
  const QStringList commands = listedCommands();
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(commands.isEmpty());
  const QStringList offered = complete(QStringLiteral("veltroctl ''"));
  for (const QString& command : commands) {
    EXPECT_TRUE(offered.contains(command)) << command.toStdString();
    const CtlResult help = runVeltroctl({QStringLiteral("help"), command});
    const QStringList options = complete(QStringLiteral("veltroctl %1 --").arg(command));
    // Picks the option at the start of each indented help line: "  --bits 16|32" yields "--bits".
    // Options mentioned inside a description are not matched.
    static const QRegularExpression optionWord(QStringLiteral("\n  (--[a-z-]+)"));
    for (const auto& match : optionWord.globalMatch(help.out)) {
      EXPECT_TRUE(options.contains(match.captured(1)))
          << command.toStdString() << " " << match.captured(1).toStdString();
    }
  }
  // The folder option and its value come before the command, so the completion has to step over
  // them to find split. The comparison is exact: these three values, in this order.
  EXPECT_EQ(complete(QStringLiteral("veltroctl --folder /tmp split --type ''")), (QStringList{"1", "2", "3"}));
}

TEST(VeltroctlCompletion, ZshFileIsValidAndNamesEveryCommand) {
  const QString file = QStringLiteral(VELTRO_SOURCE_DIR "/cli/completion/_veltroctl");
  // -n makes zsh parse the file without running it.
  const Outcome syntax = run(QStringLiteral("zsh"), {QStringLiteral("-n"), file});
  EXPECT_EQ(syntax.status, 0) << syntax.err.toStdString();
  QFile text(file);
  ASSERT_TRUE(text.open(QIODevice::ReadOnly));
  const QString content = QString::fromUtf8(text.readAll());
  for (const QString& command : listedCommands()) {
    // Entries have the form 'name:description'. The opening quote and the colon keep a short name
    // from matching inside a longer word. The check goes one way: a name that only the completion
    // file has passes.
    EXPECT_TRUE(content.contains(QStringLiteral("'") + command + QLatin1Char(':'))) << command.toStdString();
  }
}

}  // namespace
