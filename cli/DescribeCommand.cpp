#include <QRegularExpression>

#include "cli/ArgParser.h"
#include "cli/Command.h"
#include "client/words/DescriptionLookup.h"

namespace {

constexpr const char* kUsage = "describe KEY --type 1|2|3 [--full]";

// One entry per line: its number, a tab, the preview with its line breaks as blanks.
QString oneLine(const QString& text) {
  static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
  return QString(text).replace(breaks, QStringLiteral(" "));
}

int runDescribe(const QStringList& args) {
  Cli::ArgParser parser(args);
  const std::optional<QString> type = parser.option(QStringLiteral("type"));
  const bool full = parser.flag(QStringLiteral("full"));
  const QStringList keys = parser.positional();
  if (parser.hasError()) return Cli::usageError(kUsage, parser.error());
  if (keys.size() != 1) return Cli::usageError(kUsage, QStringLiteral("give exactly one KEY"));
  if (!type || (*type != QLatin1String("1") && *type != QLatin1String("2") && *type != QLatin1String("3"))) {
    return Cli::usageError(kUsage, QStringLiteral("--type must be 1 (music), 2 (films) or 3 (software)"));
  }
  const QList<DescriptionLookup::Entry> entries = DescriptionLookup::fetch(keys.first(), type->toInt());
  if (entries.isEmpty()) {
    Cli::err() << "veltroctl: no descriptions for " << keys.first() << Qt::endl;
    return Cli::Exit::Failed;
  }
  for (qsizetype i = 0; i < entries.size(); ++i) {
    if (full) {
      if (i > 0) Cli::out() << Qt::endl;
      Cli::out() << "[" << (i + 1) << "]" << Qt::endl << DescriptionLookup::shownText(entries[i].text) << Qt::endl;
    } else {
      Cli::out() << (i + 1) << '\t' << oneLine(entries[i].preview) << Qt::endl;
    }
  }
  return Cli::Exit::Success;
}

const Cli::Registration registration("describe", kUsage, &runDescribe);

}  // namespace
