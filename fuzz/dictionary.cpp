// A dictionary resource is read as it is, and any name is split against it: on arbitrary bytes
// the set must give exactly what searching the decoded text gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "client/words/DictionaryResource.h"
#include "client/words/TitleDictionary.h"
#include "client/words/TitlePunctuation.h"
#include "client/words/WordSplitter.h"
#include "platform/Cp936.h"

namespace {

bool searched(const QString& text, QStringView candidate) {
  return text.contains(QStringLiteral("\r\n") + candidate.toString() + QStringLiteral("\r\n"));
}

// Backward maximum matching over one piece, written out plainly against the text.
QString reference(const QString& name, const QString& text) {
  QString marked = name;
  for (QChar& c : marked) {
    if (TitlePunctuation::contains(c.unicode())) c = QLatin1Char('|');
  }
  QString out;
  for (QStringView piece : QStringView(marked).split(u'|')) {
    QString found;
    qsizetype end = piece.size();
    while (end >= 2) {
      qsizetype start = std::max<qsizetype>(0, end - 16);
      for (; start <= end - 2; ++start) {
        if (searched(text, piece.sliced(start, end - start))) break;
      }
      if (start <= end - 2) {
        found.prepend(QStringLiteral("|") + piece.sliced(start, end - start).toString());
        end = start;
      } else {
        --end;
      }
    }
    out += found;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 8192) return 0;
  // The first byte says where the resource ends and the name begins.
  const std::size_t cut = std::min<std::size_t>(size - 1, std::size_t(data[0]) * 16);
  const QByteArrayView resource(reinterpret_cast<const char*>(data) + 1, qsizetype(cut));
  const QByteArrayView nameBytes(reinterpret_cast<const char*>(data) + 1 + cut, qsizetype(size - 1 - cut));

  const TitleDictionary dictionary(resource);
  const QString text = Cp936::decode(resource);
  if (dictionary.text() != text) std::abort();
  for (QStringView line : DictionaryResource::titleLines(text)) {
    if (!dictionary.contains(line)) std::abort();
  }
  (void)DictionaryResource::lastLine(text);

  const WordSplitter splitter;
  for (const QString& name : {Cp936::decode(nameBytes), QString::fromUtf8(nameBytes)}) {
    if (name.size() > 200) continue;
    if (splitter.split(name, dictionary) != reference(name, text)) std::abort();
  }
  return 0;
}
