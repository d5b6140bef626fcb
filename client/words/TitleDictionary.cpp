#include "client/words/TitleDictionary.h"

#include <array>
#include <memory>

#include "client/words/DictionaryResource.h"
#include "platform/Cp936.h"

namespace {

constexpr qsizetype kLengthBits = 32;

std::u16string_view viewOf(QStringView s) { return {s.utf16(), size_t(s.size())}; }

}  // namespace

TitleDictionary::TitleDictionary(QByteArrayView resourceBytes) : text_(Cp936::decode(resourceBytes)) {
  const QList<QStringView> lines = DictionaryResource::titleLines(text_);
  titles_.reserve(size_t(lines.size()));
  for (QStringView line : lines) {
    titles_.insert(viewOf(line));
    if (line.size() < kLengthBits) lengths_ |= quint32(1) << line.size();
    else hasLongTitles_ = true;
  }
}

int TitleDictionary::resourceFor(int sType) {
  switch (sType) {
    case 1: return 101;
    case 2: return 102;
    case 3: return 103;
    default: return 0;
  }
}

const TitleDictionary* TitleDictionary::forType(int sType) {
  static std::array<std::unique_ptr<TitleDictionary>, 3> loaded;
  const int number = resourceFor(sType);
  if (number == 0) return nullptr;
  std::unique_ptr<TitleDictionary>& slot = loaded[size_t(sType - 1)];
  if (!slot) slot = std::make_unique<TitleDictionary>(DictionaryResource::read(number));
  return slot.get();
}

bool TitleDictionary::contains(QStringView candidate) const {
  if (candidate.size() < kLengthBits) {
    if (!(lengths_ & (quint32(1) << candidate.size()))) return false;
  } else if (!hasLongTitles_) {
    return false;
  }
  return titles_.count(viewOf(candidate)) != 0;
}
