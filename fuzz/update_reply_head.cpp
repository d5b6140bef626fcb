// The updater reads a reply header from whatever server the address names: gathering it must
// hold on any input and must not depend on where the network split the stream.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "update/ReplyHead.h"

namespace {

struct Read {
  ReplyHead::Outcome outcome = ReplyHead::Outcome::Incomplete;
  int status = 0;
  qint64 length = 0;
  QByteArray body;
  bool operator==(const Read&) const = default;
};

// Feeds until the header is decided, as the updater does, then keeps what came after it.
Read readInPieces(const QByteArray& stream, qsizetype step) {
  ReplyHead head;
  Read r;
  qsizetype at = 0;
  while (at < stream.size() && r.outcome == ReplyHead::Outcome::Incomplete) {
    const qsizetype n = qMin(step, stream.size() - at);
    r.outcome = head.feed(QByteArrayView(stream).sliced(at, n));
    at += n;
  }
  if (r.outcome == ReplyHead::Outcome::Ready) {
    r.status = head.status();
    r.length = head.contentLength();
    r.body = head.takeBody() + stream.mid(at);
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const qsizetype step = (data[0] % 97) + 1;
  const QByteArray stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

  const Read whole = readInPieces(stream, qMax<qsizetype>(stream.size(), 1));
  const Read pieces = readInPieces(stream, step);
  if (!(whole == pieces)) __builtin_trap();
  if (whole.outcome == ReplyHead::Outcome::Ready) {
    if (whole.status < 200 || whole.status > 299 || whole.length < 0) __builtin_trap();
    if (whole.body.size() > stream.size()) __builtin_trap();
  }
  return 0;
}
