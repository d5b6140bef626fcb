#pragma once

#include <QMap>

#include "client/frontend/Frontend.h"

namespace Cli {

// Asks on the terminal. Without a terminal (or with --yes style presets) a question takes the
// preset answer for its text when one is set, else its default button.
class TerminalFrontend final : public Frontend {
 public:
  MsgAnswer messageBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override;
  void notice(const QString& text) override;
  std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& initial) override;
  void statusBanner(const QString& text) override;
  void openAddress(const QUrl& address) override;

  // An answer for every question whose text contains key, asked or not.
  void presetAnswer(const QString& key, MsgAnswer answer) { presets_.insert(key, answer); }
  // Prints banner lines to stdout (on by default).
  void setShowBanner(bool show) { showBanner_ = show; }

  static bool interactive();
  // Text from the service as the terminal may show it: control characters (escape sequences,
  // a lone CR that would overwrite the line) written out as \xHH; tab and line ends stay.
  static QString shown(const QString& text);

 private:
  QMap<QString, MsgAnswer> presets_;
  bool showBanner_ = true;
};

// Reads a line from the terminal without echo; nothing when stdin is not a terminal.
std::optional<QString> readSecretLine(const QString& prompt);

}  // namespace Cli
