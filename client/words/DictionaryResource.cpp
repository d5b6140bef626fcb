/*
 * Reads, writes and splits the dictionary text. Each CR LF both ends one line and opens the next,
 * which is why build starts with one: without it titleLines would miss the first title.
 */
#include "client/words/DictionaryResource.h"

#include <QFile>

#include "platform/Cp936.h"

namespace {

constexpr qsizetype kAlignment = 8;
const QStringView kLineEnd = u"\r\n";

}  // namespace

namespace DictionaryResource {

QString resourcePath(int number) { return QStringLiteral(":/res/TEXT/%1").arg(number); }

QByteArray read(int number) {
  QFile file(resourcePath(number));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QByteArray build(const QStringList& titles, const QString& lastLine) {
  QByteArray out("\r\n");
  for (const QString& title : titles) {
    out += Cp936::encode(title);
    out += "\r\n";
  }
  // Padding runs from 1 to 8 bytes: 13 bytes get 3 NULs, and 16 get 8 more.
  out += Cp936::encode(lastLine);
  // At least one NUL, so the text always ends in one.
  const qsizetype padding = kAlignment - out.size() % kAlignment;
  out.append(padding, '\0');
  return out;
}

QList<QStringView> titleLines(QStringView text) {
  QList<QStringView> lines;
  qsizetype start = text.indexOf(kLineEnd);
  if (start < 0) return lines;
  start += kLineEnd.size();
  for (;;) {
    const qsizetype end = text.indexOf(kLineEnd, start);
    // Text after the final CR LF is no title: CR LF "ab" CR LF "cd" CR LF "2" gives "ab" and "cd",
    // and lastLine gives "2".
    if (end < 0) break;
    lines.append(text.sliced(start, end - start));
    start = end + kLineEnd.size();
  }
  return lines;
}

QString lastLine(QStringView text) {
  const qsizetype at = text.lastIndexOf(kLineEnd);
  QStringView last = at < 0 ? text : text.sliced(at + kLineEnd.size());
  while (!last.isEmpty() && last.back() == QChar(u'\0')) last.chop(1);
  return last.toString();
}

}  // namespace DictionaryResource
