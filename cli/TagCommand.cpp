/*
 * Asks the digest server for one file's tag and prints it, or explains on stderr why there is
 * none. runTag passes GetFileTag a problem variable, and when no tag comes back causeOf turns that
 * value, together with a look at the file, into the message.
 */
#include <QFileInfo>

#include "cli/ArgParser.h"
#include "cli/Command.h"
#include "client/digest/FileTag.h"
#include "client/tasks/UploadChecks.h"

namespace {

constexpr const char* kUsage = "tag FILE";

// What went wrong, in the words a person can act on; the window's message where the file is
// the cause.
QString causeOf(SubM::FileTagProblem problem, const QString& file) {
  using Problem = SubM::FileTagProblem;
  switch (problem) {
    case Problem::NotRegistered:
      return QStringLiteral("the digest server is not registered (run \"veltroctl install\" or start veltro.exe once)");
    case Problem::NotCreated:
      return QStringLiteral(
          "the registered digest server does not answer (run \"veltroctl install\" to install it again)");
    case Problem::Unspellable:
      return QStringLiteral("the digest server cannot open a path with characters outside code page 936");
    case Problem::Failed:
    case Problem::None: break;
  }
  // Failed and None do not say what went wrong, so the file itself is looked at. isFile() is false
  // for a directory as well, which is therefore reported as no such file.
  if (!QFileInfo(file).isFile()) return QStringLiteral("no such file");
  return UploadChecks::kTagFailedText;
}

int runTag(const QStringList& args) {
  Cli::ArgParser parser(args);
  const QStringList files = parser.positional();
  if (parser.hasError()) return Cli::usageError(kUsage, parser.error());
  if (files.size() != 1) return Cli::usageError(kUsage, QStringLiteral("give exactly one FILE"));
  SubM::FileTagProblem problem = SubM::FileTagProblem::None;
  const QString tag = SubM::GetFileTag(files.first(), &problem);
  // A blank tag counts as a failure even when problem is still None.
  if (tag.trimmed().isEmpty()) {
    Cli::err() << "veltroctl: " << files.first() << ": " << causeOf(problem, files.first()) << Qt::endl;
    return Cli::Exit::Failed;
  }
  Cli::out() << tag << Qt::endl;
  return Cli::Exit::Success;
}

const Cli::Registration registration("tag", kUsage, "prints the file tag of FILE from the digest server", "", &runTag);

}  // namespace
