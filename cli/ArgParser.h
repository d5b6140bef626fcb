#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace Cli {

// Small parser for "positional --flag --option value" argument lists. A "--" ends the options:
// every word after it is positional, even one that starts with "--".
class ArgParser {
 public:
  explicit ArgParser(QStringList args);

  // Removes "--name" and reports whether it was there.
  bool flag(const QString& name);
  // Removes "--name VALUE" (or "--name=VALUE") and returns VALUE; error() when VALUE is missing.
  std::optional<QString> option(const QString& name);
  // What is left: positional arguments. Unknown "--" options left over are an error.
  QStringList positional();

  // For commands without positional arguments: the parse error or the first argument left over,
  // as a usage problem; "" when everything was taken.
  QString leftoverProblem();

  bool hasError() const { return !error_.isEmpty(); }
  const QString& error() const { return error_; }

 private:
  QStringList args_;
  QStringList afterOptions_;
  QString error_;
};

}  // namespace Cli
