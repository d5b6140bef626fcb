/*
 * Registers the describe command, which looks up description suggestions for one key and title
 * kind and prints them as numbered previews, as whole texts or as JSON. It does not go through
 * inSession: the lookup follows directly once the arguments are checked. An empty result is
 * reported on stderr and ends in Failed.
 */
#include <QRegularExpression>

#include "cli/ArgParser.h"
#include "cli/Command.h"
#include "cli/TitleKindOption.h"
#include "cli/JsonOutput.h"
#include "client/words/DescriptionLookup.h"

namespace {

constexpr const char* kUsage = "describe KEY --type 1|2|3 [--full] [--json]";

// One entry per line: its number, a tab, the preview with its line breaks as blanks.
QString oneLine(const QString& text) {
  // Takes a run of breaks as one, so "a\r\n\r\nb" becomes "a b" and each entry stays on its own
  // line.
  static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
  return QString(text).replace(breaks, QStringLiteral(" "));
}

int runDescribe(const QStringList& args) {
  Cli::ArgParser parser(args);
  const std::optional<QString> type = parser.option(QStringLiteral("type"));
  const bool full = parser.flag(QStringLiteral("full"));
  const bool json = parser.flag(QStringLiteral("json"));
  // Has to follow the options, whose values would otherwise count as keys, and precede hasError,
  // since this call is what notices unknown options.
  const QStringList keys = parser.positional();
  if (parser.hasError()) return Cli::usageError(kUsage, parser.error());
  if (keys.size() != 1) return Cli::usageError(kUsage, QStringLiteral("give exactly one KEY"));
  const std::optional<int> kind = Cli::titleKindOption(type);
  if (!kind) return Cli::usageError(kUsage, Cli::kTitleKindProblem);
  const QList<DescriptionLookup::Entry> entries = DescriptionLookup::fetch(keys.first(), *kind);
  if (entries.isEmpty()) {
    Cli::err() << "veltroctl: no descriptions for " << keys.first() << Qt::endl;
    return Cli::Exit::Failed;
  }
  // JSON carries both the preview, with its line breaks kept, and the whole text of each entry, so
  // --full changes nothing here.
  if (json) {
    QJsonArray list;
    for (qsizetype i = 0; i < entries.size(); ++i) {
      list.append(QJsonObject{{QStringLiteral("number"), int(i + 1)},
                              {QStringLiteral("preview"), entries[i].preview},
                              {QStringLiteral("text"), DescriptionLookup::shownText(entries[i].text)}});
    }
    return Cli::printJson(
        {{QStringLiteral("key"), keys.first()}, {QStringLiteral("type"), *kind}, {QStringLiteral("entries"), list}});
  }
  for (qsizetype i = 0; i < entries.size(); ++i) {
    if (full) {
      // The blank line separates entries, so none comes before the first.
      if (i > 0) Cli::out() << Qt::endl;
      Cli::out() << "[" << (i + 1) << "]" << Qt::endl << DescriptionLookup::shownText(entries[i].text) << Qt::endl;
    } else {
      Cli::out() << (i + 1) << '\t' << oneLine(entries[i].preview) << Qt::endl;
    }
  }
  return Cli::Exit::Success;
}

const Cli::Registration registration("describe", kUsage, "prints the description suggestions for KEY",
                                     "--type 1|2|3\tmusic, films or software\n"
                                     "--full\teach whole description instead of a one-line preview\n"
                                     "--json\tone JSON document instead of lines",
                                     &runDescribe);

}  // namespace
