// A dictionary resource is read as it is, and any name is split against it: on arbitrary bytes
// the set must give exactly what searching the decoded text gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "client/words/DictionaryResource.h"
#include "client/words/TitleDictionary.h"
#include "client/words/WordSplitter.h"
#include "client/words/reference/TextSearchSplit.h"
#include "platform/Cp936.h"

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
    if (splitter.split(name, dictionary) != TextSearchSplit::split(name, text)) std::abort();
  }
  return 0;
}
