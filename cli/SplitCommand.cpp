/*
 * Prints what the word splitter makes of one NAME for the given kind of title. The arguments are
 * checked first: one NAME, then a kind that titleKindOption accepts.
 */
#include "cli/ArgParser.h"
#include "cli/Command.h"
#include "cli/TitleKindOption.h"
#include "client/words/WordSplitter.h"

namespace {

constexpr const char* kUsage = "split NAME --type 1|2|3";

int runSplit(const QStringList& args) {
  Cli::ArgParser parser(args);
  const std::optional<QString> type = parser.option(QStringLiteral("type"));
  const QStringList names = parser.positional();
  if (parser.hasError()) return Cli::usageError(kUsage, parser.error());
  if (names.size() != 1) return Cli::usageError(kUsage, QStringLiteral("give exactly one NAME"));
  // The type goes in as an optional, so titleKindOption also decides about a missing --type; an
  // empty result is a usage error.
  const std::optional<int> kind = Cli::titleKindOption(type);
  if (!kind) return Cli::usageError(kUsage, Cli::kTitleKindProblem);
  const WordSplitter splitter;
  Cli::out() << splitter.Run(names.first(), *kind) << Qt::endl;
  return Cli::Exit::Success;
}

const Cli::Registration registration("split", kUsage, "prints the titles the word splitter finds in NAME",
                                     "--type 1|2|3\tmusic, films or software", &runSplit);

}  // namespace
