/*
 * Reads host and port from the first bracketed list of six numbers in a reply, and gives nothing
 * as soon as one part does not fit.
 */
#include "client/ftp/PasvReply.h"

#include <array>

#include <QList>

namespace PasvReply {

std::optional<Address> parse(QStringView reply) {
  const qsizetype open = reply.indexOf(u'(');
  if (open < 0) return std::nullopt;
  const qsizetype close = reply.indexOf(u')', open + 1);
  if (close < 0) return std::nullopt;
  const QStringView inside = reply.sliced(open + 1, close - open - 1);
  std::array<int, 6> n{};
  int count = 0;
  for (QStringView field : inside.split(u',')) {
    // A seventh field is refused before it could be written past the array.
    if (count == 6) return std::nullopt;
    field = field.trimmed();
    // Three digits at most keep value below 1000, so it cannot overflow before the range check.
    if (field.isEmpty() || field.size() > 3) return std::nullopt;
    int value = 0;
    for (QChar c : field) {
      if (c < u'0' || c > u'9') return std::nullopt;
      value = value * 10 + (c.unicode() - u'0');
    }
    if (value > 255) return std::nullopt;
    n[count++] = value;
  }
  if (count != 6) return std::nullopt;
  // 19 and 137 give 19 * 256 + 137 = 5001.
  const int port = n[4] * 256 + n[5];
  if (port == 0) return std::nullopt;
  Address address;
  address.host = QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
  address.port = quint16(port);
  return address;
}

}  // namespace PasvReply
