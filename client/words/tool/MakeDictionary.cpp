// Builds a title dictionary resource from a plain list: UTF-8, one title per line, blank lines
// and lines starting with "#" ignored. Titles that the splitter could never match (holding a
// separator, or longer than 16 characters) and titles code page 936 cannot hold are left out
// with a warning; repeats are written once.
//
//   make_dictionary LIST OUTPUT

#include <cstdio>

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringList>

#include "client/words/DictionaryResource.h"
#include "client/words/TitlePunctuation.h"
#include "platform/Cp936.h"

namespace {

constexpr qsizetype kLongest = 16;

void warn(const QString& list, int line, const QString& title, const char* why) {
  std::fprintf(stderr, "%s:%d: %s left out: %s\n", qPrintable(list), line, title.toUtf8().constData(), why);
}

}  // namespace

int main(int argc, char** argv) {
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: make_dictionary LIST OUTPUT\n");
    return 2;
  }
  QFile in(args[1]);
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "make_dictionary: cannot read %s\n", qPrintable(args[1]));
    return 1;
  }
  QString text = QString::fromUtf8(in.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

  QStringList titles;
  QSet<QString> seen;
  int lineNumber = 0;
  int tooLong = 0;  // common for English titles; one summary line is enough
  for (const QString& raw : text.split(QLatin1Char('\n'))) {
    ++lineNumber;
    const QString title = raw.trimmed();
    if (title.isEmpty() || title.startsWith(QLatin1Char('#'))) continue;
    bool separator = false;
    for (QChar c : title) separator = separator || TitlePunctuation::contains(c.unicode());
    if (separator) {
      warn(args[1], lineNumber, title, "holds a separator");
      continue;
    }
    if (title.size() > kLongest) {
      ++tooLong;
      continue;
    }
    if (Cp936::decode(Cp936::encode(title)) != title) {
      warn(args[1], lineNumber, title, "not in code page 936");
      continue;
    }
    if (seen.contains(title)) continue;
    seen.insert(title);
    titles.append(title);
  }

  if (tooLong > 0) {
    std::fprintf(stderr, "%s: %d titles longer than 16 characters left out\n", qPrintable(args[1]), tooLong);
  }

  QSaveFile out(args[2]);
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(DictionaryResource::build(titles, QString::number(titles.size()))) < 0 || !out.commit()) {
    std::fprintf(stderr, "make_dictionary: cannot write %s\n", qPrintable(args[2]));
    return 1;
  }
  return 0;
}
