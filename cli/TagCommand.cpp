#include "cli/ArgParser.h"
#include "cli/Command.h"
#include "client/digest/FileTag.h"
#include "client/tasks/UploadChecks.h"

namespace {

constexpr const char* kUsage = "tag FILE";

int runTag(const QStringList& args) {
  Cli::ArgParser parser(args);
  const QStringList files = parser.positional();
  if (parser.hasError()) return Cli::usageError(kUsage, parser.error());
  if (files.size() != 1) return Cli::usageError(kUsage, QStringLiteral("give exactly one FILE"));
  const QString tag = SubM::GetFileTag(files.first());
  if (tag.trimmed().isEmpty()) {
    Cli::err() << "veltroctl: " << files.first() << ": " << UploadChecks::kTagFailedText << Qt::endl;
    return Cli::Exit::Failed;
  }
  Cli::out() << tag << Qt::endl;
  return Cli::Exit::Success;
}

const Cli::Registration registration("tag", kUsage, &runTag);

}  // namespace
