/*
 * Loads a title dictionary when its type is first asked for and keeps it for later calls. An
 * unknown type gives null.
 */
#include "client/words/TitleDictionary.h"

#include <array>
#include <memory>

#include "client/words/DictionaryResource.h"
#include "client/words/TitleKind.h"
#include "platform/Cp936.h"

// The trie is built from views into text_, so text_ must be declared, and thus initialised, before
// trie_.
TitleDictionary::TitleDictionary(QByteArrayView resourceBytes)
    : text_(Cp936::decode(resourceBytes)), trie_(DictionaryResource::titleLines(text_)) {}

int TitleDictionary::resourceFor(int sType) {
  const std::optional<Titles::Kind> kind = Titles::kindOfNumber(sType);
  if (!kind) return 0;
  switch (*kind) {
    case Titles::Music: return 101;
    case Titles::Film: return 102;
    case Titles::Software: return 103;
  }
  return 0;
}

const TitleDictionary* TitleDictionary::forType(int sType) {
  static std::array<std::unique_ptr<TitleDictionary>, 3> loaded;
  const int number = resourceFor(sType);
  if (number == 0) return nullptr;
  // Types start at 1 and slots at 0: type 2 uses slot 1 and resource 102.
  std::unique_ptr<TitleDictionary>& slot = loaded[size_t(sType - 1)];
  // A missing resource reads as no bytes and still yields a dictionary, not null.
  if (!slot) slot = std::make_unique<TitleDictionary>(DictionaryResource::read(number));
  return slot.get();
}
