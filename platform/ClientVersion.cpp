/*
 * Finds out which client version a folder holds by searching the program files for their embedded
 * mark. Each program is mapped and scanned, the text after a mark must pass the strict version
 * pattern, and the highest result in the folder wins. A program that cannot be read or has no
 * valid mark is passed over.
 */
#include "platform/ClientVersion.h"

#include <algorithm>
#include <functional>

#include <QByteArrayView>
#include <QFile>
#include <QRegularExpression>

#include "platform/ClientProgram.h"

namespace ClientVersion {
namespace {

constexpr QByteArrayView kPrefix(VELTRO_CLIENT_VERSION_MARK(""));
// A version longer than this is no version of ours.
constexpr qsizetype kLongestVersion = 40;

}  // namespace

std::optional<QVersionNumber> parse(QStringView text) {
  // At most nine digits a part, so each number fits an int.
  static const QRegularExpression wellFormed(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,7}$"));
  if (!wellFormed.match(text).hasMatch()) return std::nullopt;
  return QVersionNumber::fromString(text);
}

std::optional<QVersionNumber> markedIn(const QString& programPath) {
  QFile file(programPath);
  if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return std::nullopt;
  // Mapped rather than read: a client is tens of megabytes and only the mark is wanted.
  uchar* mapped = file.map(0, file.size());
  if (!mapped) return std::nullopt;
  const QByteArrayView bytes(reinterpret_cast<const char*>(mapped), file.size());
  const std::boyer_moore_horspool_searcher searcher(kPrefix.begin(), kPrefix.end());
  // A rejected mark only moves the search on by one byte. The bare prefix followed by a NUL, as a
  // program containing kPrefix may hold, yields an empty version and is skipped this way.
  for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), searcher)) != bytes.end(); ++at) {
    const QByteArrayView rest = bytes.sliced(at - bytes.begin() + kPrefix.size());
    // One byte more than the longest version, to leave room for its NUL.
    const qsizetype end = rest.first(std::min(rest.size(), kLongestVersion + 1)).indexOf('\0');
    if (end < 0) continue;
    if (auto version = parse(QString::fromLatin1(rest.first(end)))) return version;
  }
  return std::nullopt;
}

std::optional<QVersionNumber> installedIn(const QString& folder) {
  std::optional<QVersionNumber> highest;
  for (const QString& program : ClientProgram::clientPrograms(folder)) {
    const auto version = markedIn(program);
    // Compared number by number, so 2.0.107 is higher than 2.0.99.
    if (version && (!highest || *version > *highest)) highest = version;
  }
  return highest;
}

}  // namespace ClientVersion
