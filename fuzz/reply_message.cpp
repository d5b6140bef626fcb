// Reply messages come straight from the network: type and field reading must hold on any text.
#include <cstddef>
#include <cstdint>

#include <QString>

#include "client/service/SubM.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  (void)SubM::getMsgType(reply);
  for (const char* name : {"return", "version", "Level", "SpaceSize", "x"}) {
    (void)SubM::getMsgValue(reply, QString::fromLatin1(name));
  }
  // The escape decoder takes any text, well-formed escapes or not, and never grows it.
  if (SubM::decodeEscapes(reply).size() > reply.size()) __builtin_trap();
  // The field name is inserted into a pattern: any name must be safe too.
  const qsizetype cut = reply.size() / 3;
  (void)SubM::getMsgValue(reply.mid(cut), reply.left(cut));
  return 0;
}
