// The control connection's bytes come straight from a server: cutting them into replies must
// hold on any input, and must not depend on where the network split the stream.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QList>

#include "client/ftp/FtpReplyAssembler.h"

namespace {

QList<QByteArray> drain(FtpReplyAssembler& a) {
  QList<QByteArray> out;
  while (a.hasReply()) out.append(a.takeReply());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the piece sizes of the second feeding.
  const std::size_t step = (data[0] % 97) + 1;
  const QByteArray stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

  FtpReplyAssembler whole;
  whole.feed(stream);
  FtpReplyAssembler pieces;
  for (qsizetype at = 0; at < stream.size(); at += qsizetype(step)) {
    pieces.feed(QByteArrayView(stream).sliced(at, qMin<qsizetype>(qsizetype(step), stream.size() - at)));
  }

  const QList<QByteArray> a = drain(whole);
  const QList<QByteArray> b = drain(pieces);
  if (a != b) __builtin_trap();
  for (const QByteArray& reply : a) {
    if (reply.isEmpty() || !reply.endsWith('\n')) __builtin_trap();
    if (reply.size() > FtpReplyAssembler::kMaxReply + FtpReplyAssembler::kMaxLine + 2) __builtin_trap();
  }
  if (a.size() > qsizetype(FtpReplyAssembler::kMaxQueued)) __builtin_trap();
  return 0;
}
