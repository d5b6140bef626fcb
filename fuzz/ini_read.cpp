// The settings file is whatever is on disk: reading and rewriting it must never crash, a read
// never returns more than the 143-byte limit, and a write is always read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "client/state/IniRW.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString section = QStringLiteral("Default");
  const QString key = QStringLiteral("AutoMode");

  const auto value = IniRW::valueIn(content, section, key);
  if (value && value->size() > IniRW::kMaxValueBytes) std::abort();

  const QByteArray written = IniRW::withValue(content, section, key, QStringLiteral("True"));
  if (IniRW::valueIn(written, section, key) != QStringLiteral("True")) std::abort();
  if (!written.endsWith("\r\n")) std::abort();

  const QByteArray removed = IniRW::withoutKey(written, section, key);
  if (removed.size() >= written.size()) std::abort();
  IniRW::withoutSection(content, section);
  IniRW::renamedSection(content, section, QStringLiteral("Renamed"));
  return 0;
}
