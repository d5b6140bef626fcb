/*
 * Registers the install command, which prints the usage agreement, obtains an answer and then
 * either records the refusal or carries out the install. Agreement does the storing and writing;
 * the code here asks the question and turns the InstallReport into messages and an exit status.
 */
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/ArgParser.h"
#include "cli/Command.h"
#include "client/install/Agreement.h"
#include "platform/Paths.h"

namespace {

constexpr const char* kUsage = "install [--accept]";

enum class Answer { Accept, Refuse };

// Asks until the answer is yes or no; the end of the input refuses.
Answer askForAcceptance(const Agreement::Content& content) {
  for (;;) {
    // The question goes to stderr, which keeps it out of redirected output; the flush is needed
    // because the prompt has no line end.
    Cli::err() << "yes = " << content.acceptLabel << ", no = " << content.refuseLabel << Qt::endl
               << "accept the agreement? [yes/no]: " << Qt::flush;
    std::string line;
    if (!std::getline(std::cin, line)) {
      // Ends the prompt's line, since no typed newline did.
      Cli::err() << Qt::endl;
      return Answer::Refuse;
    }
    // " YES " counts as yes; anything unrecognised, an empty line included, asks again.
    const QString word = QString::fromStdString(line).trimmed().toLower();
    if (word == QLatin1String("yes") || word == QLatin1String("y")) return Answer::Accept;
    if (word == QLatin1String("no") || word == QLatin1String("n")) return Answer::Refuse;
  }
}

// The agreement window's work from a terminal: the text, then acceptance (count + 1, the digest
// server, the first-run files and shortcuts) or refusal (count "0").
int runInstall(const QStringList& args) {
  Cli::ArgParser parser(args);
  const bool accepted = parser.flag(QStringLiteral("accept"));
  if (const QString problem = parser.leftoverProblem(); !problem.isEmpty()) return Cli::usageError(kUsage, problem);

  // Flushed because the question follows on another stream and must not appear ahead of the text.
  Cli::out() << Agreement::text() << Qt::flush;
  // With --accept the question is skipped and stdin is not read, though the text has still been
  // printed.
  if (!accepted && askForAcceptance(Agreement::content()) == Answer::Refuse) {
    if (!Agreement::refuse()) Cli::err() << "veltroctl: the refusal could not be stored" << Qt::endl;
    Cli::err() << "veltroctl: agreement refused, nothing installed" << Qt::endl;
    return Cli::Exit::Failed;
  }
  const InstallReport report = Agreement::accept();
  for (const QString& path : report.written) Cli::out() << "written: " << path << Qt::endl;
  for (const QString& path : report.failed) Cli::err() << "veltroctl: could not write " << path << Qt::endl;
  // One failed file is enough for Failed, even if others were written: with 3 written and 2 failed
  // the message says 2 of 5.
  if (!report.ok()) {
    Cli::err() << "veltroctl: the install is incomplete (" << report.failed.size() << " of "
               << report.written.size() + report.failed.size() << " files not written)" << Qt::endl;
    return Cli::Exit::Failed;
  }
  Cli::out() << "installed into " << Paths::dataFolder() << Qt::endl;
  return Cli::Exit::Success;
}

const Cli::Registration registration("install", kUsage,
                                     "shows the usage agreement and, once accepted, installs the first-run files",
                                     "--accept\taccept the agreement without asking", &runInstall);

}  // namespace
