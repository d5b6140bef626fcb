/*
 * Collects arrivals until the blank line, then splits header from body and judges the status
 * before the length. After Ready the caller takes the first body bytes with takeBody(), which
 * hands them out once and leaves the store empty.
 */
#include "update/ReplyHead.h"

#include <limits>

#include <QStringList>

#include "platform/Cp936.h"

ReplyHead::Outcome ReplyHead::feed(QByteArrayView bytes) {
  gathered_.append(bytes);
  // Searching everything gathered finds a separator split between two arrivals, such as "\r\n" and
  // then "\r\n".
  const qsizetype end = gathered_.indexOf("\r\n\r\n");
  if (end < 0) return gathered_.size() > kMaxHeadBytes ? Outcome::TooLong : Outcome::Incomplete;
  // A blank line may arrive together with the bytes that exceed the limit, so its position is
  // checked as well.
  if (end > kMaxHeadBytes) return Outcome::TooLong;

  const QString header = Cp936::decode(QByteArrayView(gathered_).first(end));
  body_ = gathered_.mid(end + 4);
  gathered_.clear();

  statusLine_ = header.section(QStringLiteral("\r\n"), 0, 0);
  // "HTTP/1.1 200 OK": the code is the second word.
  const QStringList words = statusLine_.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  bool isNumber = false;
  status_ = words.size() >= 2 && words[0].startsWith(QStringLiteral("HTTP/")) ? words[1].toInt(&isNumber) : 0;
  // isNumber stays false when there is no second word or the first is not "HTTP/", which makes
  // those replies BadStatus too.
  if (!isNumber || status_ < 200 || status_ > 299) return Outcome::BadStatus;

  const auto length = contentLengthIn(header);
  if (!length) return Outcome::NoLength;
  contentLength_ = *length;
  return Outcome::Ready;
}

QByteArray ReplyHead::takeBody() {
  QByteArray body;
  body.swap(body_);
  return body;
}

std::optional<qint64> ReplyHead::contentLengthIn(const QString& header) {
  const QString upper = header.toUpper();
  const QString key = QStringLiteral("CONTENT-LENGTH:");
  const qsizetype at = upper.indexOf(key);
  if (at < 0) return std::nullopt;
  const qsizetype valueAt = at + key.size();
  qsizetype lineEnd = upper.indexOf(QStringLiteral("\r\n"), valueAt);
  if (lineEnd < 0) lineEnd = upper.size();
  const QString value = header.mid(valueAt, lineEnd - valueAt).trimmed();
  if (value.isEmpty()) return std::nullopt;
  for (const QChar ch : value) {
    // toLongLong() would accept a sign, so "-1" and "+12" are turned away here; after this a
    // failed conversion can mean overflow alone.
    if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return std::nullopt;
  }
  bool ok = false;
  const qint64 number = value.toLongLong(&ok);
  return ok ? number : std::numeric_limits<qint64>::max();
}
