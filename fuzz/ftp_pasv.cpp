// 227 replies come straight from a server: the address must be read safely from any text, and
// whatever it yields must be a usable port.
#include <cstddef>
#include <cstdint>

#include <QString>

#include "client/ftp/PasvReply.h"
#include "platform/Cp936.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  for (const QString& reply : {Cp936::decode(bytes), QString::fromLatin1(bytes)}) {
    const auto address = PasvReply::parse(reply);
    if (!address) continue;
    if (address->port == 0) __builtin_trap();
    if (address->host.count(QLatin1Char('.')) != 3 || address->host.size() > 15) __builtin_trap();
  }
  return 0;
}
