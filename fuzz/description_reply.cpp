// Description suggestions arrive as an XML document from the network, in any declared encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "client/words/DescriptionLookup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
  const QList<DescriptionLookup::Entry> entries = DescriptionLookup::read(xml);
  if (entries.size() > DescriptionLookup::kMaxEntries) std::abort();
  for (const DescriptionLookup::Entry& e : entries) {
    if (e.preview.size() > DescriptionLookup::kPreviewLength || !e.text.startsWith(e.preview)) std::abort();
    (void)DescriptionLookup::shownText(e.text);
  }
  return 0;
}
