/*
 * Takes a command's arguments apart by removal: flag and option delete what they recognise, so
 * positional and leftoverProblem must come last and see only the rest. A problem found on the way
 * waits in error_ until the caller asks.
 */
#include "cli/ArgParser.h"

namespace Cli {

// The words a, --json, --, --x leave a and --json to be parsed and set --x aside; the first "--"
// itself is dropped.
ArgParser::ArgParser(QStringList args) : args_(std::move(args)) {
  const qsizetype end = args_.indexOf(QStringLiteral("--"));
  if (end < 0) return;
  afterOptions_ = args_.mid(end + 1);
  args_.resize(end);
}

bool ArgParser::flag(const QString& name) {
  const QString word = QStringLiteral("--") + name;
  const bool found = args_.contains(word);
  args_.removeAll(word);
  return found;
}

// A repeated option is consumed each time and the last value wins. The word after the name is its
// value even when it starts with "--".
std::optional<QString> ArgParser::option(const QString& name) {
  const QString word = QStringLiteral("--") + name;
  std::optional<QString> value;
  for (qsizetype i = 0; i < args_.size();) {
    if (args_[i] == word) {
      if (i + 1 >= args_.size()) {
        error_ = word + QStringLiteral(" needs a value");
        args_.removeAt(i);
        continue;
      }
      value = args_[i + 1];
      args_.remove(i, 2);
    } else if (args_[i].startsWith(word + QLatin1Char('='))) {
      value = args_[i].mid(word.size() + 1);
      args_.removeAt(i);
    } else {
      // Only a word that stays moves i on, since a removal brings the next word to place i.
      ++i;
    }
  }
  return value;
}

QStringList ArgParser::positional() {
  QStringList rest;
  for (const QString& a : std::as_const(args_)) {
    if (a.startsWith(QLatin1String("--")) && a.size() > 2) {
      if (error_.isEmpty()) error_ = QStringLiteral("unknown option ") + a;
    } else {
      rest << a;
    }
  }
  return rest + afterOptions_;
}

QString ArgParser::leftoverProblem() {
  // Called before the check because positional may be what sets error_.
  const QStringList rest = positional();
  if (hasError()) return error_;
  if (!rest.isEmpty()) return QStringLiteral("unexpected ") + rest.first();
  return {};
}

}  // namespace Cli
