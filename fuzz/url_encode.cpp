// UrlEncode sees whatever the user types; the result must never carry a raw query separator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "client/service/SubM.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString value = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
  const QString encoded = SubM::UrlEncode(value);
  for (QChar c : encoded) {
    if (c == u'&' || c == u'=' || c == u'#' || c == u'+' || c == u' ' || c == u'\n' || c == u'\r') std::abort();
  }
  return 0;
}
