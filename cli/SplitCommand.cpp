#include "cli/ArgParser.h"
#include "cli/Command.h"
#include "client/words/WordSplitter.h"

namespace {

constexpr const char* kUsage = "split NAME --type 1|2|3";

int runSplit(const QStringList& args) {
  Cli::ArgParser parser(args);
  const std::optional<QString> type = parser.option(QStringLiteral("type"));
  const QStringList names = parser.positional();
  if (parser.hasError()) return Cli::usageError(kUsage, parser.error());
  if (names.size() != 1) return Cli::usageError(kUsage, QStringLiteral("give exactly one NAME"));
  if (!type || (*type != QLatin1String("1") && *type != QLatin1String("2") && *type != QLatin1String("3"))) {
    return Cli::usageError(kUsage, QStringLiteral("--type must be 1 (music), 2 (films) or 3 (software)"));
  }
  const WordSplitter splitter;
  Cli::out() << splitter.Run(names.first(), type->toInt()) << Qt::endl;
  return Cli::Exit::Success;
}

const Cli::Registration registration("split", kUsage, "prints the titles the word splitter finds in NAME",
                                     "--type 1|2|3\tmusic, films or software", &runSplit);

}  // namespace
