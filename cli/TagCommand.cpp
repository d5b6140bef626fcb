#include "cli/ArgParser.h"
#include "cli/Command.h"
#include "client/digest/FileTag.h"

namespace {

constexpr const char* kUsage = "tag FILE";

int runTag(const QStringList& args) {
  Cli::ArgParser parser(args);
  const QStringList files = parser.positional();
  if (parser.hasError()) return Cli::usageError(kUsage, parser.error());
  if (files.size() != 1) return Cli::usageError(kUsage, QStringLiteral("give exactly one FILE"));
  const QString tag = SubM::GetFileTag(files.first());
  if (tag.trimmed().isEmpty()) {
    Cli::err() << "veltroctl: " << files.first() << ": 获取文件标识信息失败，请确定文件是否存在。" << Qt::endl;
    return Cli::Exit::Failed;
  }
  Cli::out() << tag << Qt::endl;
  return Cli::Exit::Success;
}

const Cli::Registration registration("tag", kUsage, &runTag);

}  // namespace
