/*
 * Puts the program's questions to the person at the terminal and turns typed lines into answers.
 * Questions and prompts go to err(), banner lines and addresses to out(). messageBox tries the
 * presets first, then the default button, and prompts only when neither settles it; inputBox and
 * readSecretLine give nothing when they cannot ask.
 */
#include "cli/TerminalFrontend.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "cli/Command.h"

namespace Cli {

namespace {

struct Choice {
  MsgAnswer answer;
  const char* key;
  const char* label;
};

// The first entry is the default: messageBox returns it when nobody can be asked or the input
// ends, so the order matters and no list may be empty.
QList<Choice> choicesFor(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::Ok: return {{MsgAnswer::Ok, "o", "OK"}};
    case MsgButtons::OkCancel: return {{MsgAnswer::Ok, "o", "OK"}, {MsgAnswer::Cancel, "c", "Cancel"}};
    case MsgButtons::AbortRetryIgnore:
      return {{MsgAnswer::Abort, "a", "Abort"}, {MsgAnswer::Retry, "r", "Retry"}, {MsgAnswer::Ignore, "i", "Ignore"}};
    case MsgButtons::YesNoCancel:
      return {{MsgAnswer::Yes, "y", "Yes"}, {MsgAnswer::No, "n", "No"}, {MsgAnswer::Cancel, "c", "Cancel"}};
    case MsgButtons::YesNo: return {{MsgAnswer::Yes, "y", "Yes"}, {MsgAnswer::No, "n", "No"}};
    case MsgButtons::RetryCancel: return {{MsgAnswer::Retry, "r", "Retry"}, {MsgAnswer::Cancel, "c", "Cancel"}};
  }
  return {{MsgAnswer::Ok, "o", "OK"}};
}

const char* iconWord(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Critical: return "error";
    case MsgIcon::Question: return "question";
    case MsgIcon::Exclamation: return "warning";
    case MsgIcon::Information: return "info";
    case MsgIcon::None: break;
  }
  return "message";
}

// An empty line gives an empty string, not nothing; a last line without a line end still counts.
std::optional<std::string> readLine() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  return line;
}

}  // namespace

QString TerminalFrontend::shown(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // In "a\r\nb\rc" the first CR belongs to a line end and stays, while the second is written out
    // as \x0d.
    const bool lineEnd = c == u'\n' || (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n');
    // The upper range is DEL and the C1 controls, where 0x9B alone can begin an escape sequence.
    const bool control = (c < 0x20 && c != u'\t' && !lineEnd) || (c >= 0x7F && c <= 0x9F);
    if (control) out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    else out += QChar(c);
  }
  return out;
}

bool TerminalFrontend::interactive() { return ::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO); }

MsgAnswer TerminalFrontend::messageBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) {
  const QList<Choice> choices = choicesFor(buttons);
  err() << "[" << title << " " << iconWord(icon) << "] " << shown(text) << Qt::endl;
  // Looked up before interactive() is asked, so a preset also answers where a person could. Keys
  // are tried in sorted order: when two match, the smaller one wins.
  for (auto it = presets_.cbegin(); it != presets_.cend(); ++it) {
    if (text.contains(it.key())) {
      err() << "  (answered by option)" << Qt::endl;
      return it.value();
    }
  }
  if (choices.size() == 1 || !interactive()) return choices.first().answer;
  for (;;) {
    err() << " ";
    for (const Choice& c : choices) err() << " [" << c.key << "] " << c.label;
    err() << ": " << Qt::flush;
    const auto line = readLine();
    // Once the input has ended, further reads would fail too, so the loop has to be left here.
    if (!line) return choices.first().answer;
    // " Yes " becomes "yes" and matches the label; an empty or unknown word asks again.
    const QString word = QString::fromStdString(*line).trimmed().toLower();
    for (const Choice& c : choices) {
      if (word == QLatin1String(c.key) || word == QString::fromLatin1(c.label).toLower()) return c.answer;
    }
  }
}

void TerminalFrontend::notice(const QString& text) { err() << "[" << kProgramTitle << "] " << shown(text) << Qt::endl; }

std::optional<QString> TerminalFrontend::inputBox(const QString& prompt, const QString& title, const QString& initial) {
  if (!interactive()) return std::nullopt;
  err() << "[" << title << "] " << prompt << " [" << initial << "]: " << Qt::flush;
  const auto line = readLine();
  if (!line) return std::nullopt;
  const QString answer = QString::fromStdString(*line);
  // An empty line accepts the initial value shown in brackets; a line of spaces is an answer.
  return answer.isEmpty() ? initial : answer;
}

void TerminalFrontend::statusBanner(const QString& text) {
  if (showBanner_) out() << shown(text) << Qt::endl;
}

void TerminalFrontend::openAddress(const QUrl& address) {
  out() << "open: " << address.toString(QUrl::FullyEncoded) << Qt::endl;
}

std::optional<QString> readSecretLine(const QString& prompt) {
  if (!::isatty(STDIN_FILENO)) return std::nullopt;
  err() << prompt << Qt::flush;
  termios saved{};
  const bool haveTerm = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (haveTerm) {
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  const auto line = readLine();
  // Put back before the end-of-input test, so both ways out restore the saved echo setting.
  if (haveTerm) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  err() << Qt::endl;
  if (!line) return std::nullopt;
  return QString::fromStdString(*line);
}

}  // namespace Cli
