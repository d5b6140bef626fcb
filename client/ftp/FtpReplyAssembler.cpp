/*
 * Turns chunks of bytes, cut anywhere, into whole replies. feed gathers one line at a time and
 * passes it to takeLine, which either queues it as a reply or adds it to the open multi-line one;
 * takeReply hands the queue out in order. Partial lines and open replies survive between calls
 * until reset.
 */
#include "client/ftp/FtpReplyAssembler.h"

#include <utility>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool startsWithCode(const QByteArray& line) {
  return line.size() >= 3 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]);
}

// The line without its line end.
QByteArrayView content(const QByteArray& line) {
  QByteArrayView v(line);
  while (!v.isEmpty() && (v.back() == '\n' || v.back() == '\r')) v.chop(1);
  return v;
}

}  // namespace

void FtpReplyAssembler::feed(QByteArrayView bytes) {
  while (!bytes.isEmpty()) {
    const qsizetype end = bytes.indexOf('\n');
    const QByteArrayView piece = end < 0 ? bytes : bytes.first(end + 1);
    bytes = bytes.sliced(piece.size());
    if (!overlong_) {
      const qsizetype room = kMaxLine - line_.size();
      if (piece.size() > room) {
        line_.append(piece.first(room));
        overlong_ = true;
      } else {
        line_.append(piece);
      }
    }
    // The unfinished line waits in line_ for the next feed.
    if (end < 0) break;
    // A cut line lost its own line end, so it gets a new one.
    if (overlong_ && !line_.endsWith('\n')) line_.append("\r\n");
    QByteArray line;
    line.swap(line_);
    overlong_ = false;
    takeLine(line);
  }
}

void FtpReplyAssembler::takeLine(const QByteArray& line) {
  const QByteArrayView text = content(line);
  if (code_.isEmpty()) {
    if (text.trimmed().isEmpty()) return;
    if (startsWithCode(line) && line.size() > 3 && line[3] == '-') {
      code_ = line.left(3);
      reply_ = line;
      return;
    }
    finish(line);
    return;
  }
  // After "226-", both "226 done" and a bare "226" close the reply; "226-more" does not.
  const bool closing = text.startsWith(code_) && (text.size() == 3 || text[3] == ' ');
  // A line that does not fit is left out whole, but the closing line is kept even past the limit.
  if (closing || reply_.size() + line.size() <= kMaxReply) reply_.append(line);
  if (closing) {
    code_.clear();
    finish(std::exchange(reply_, QByteArray()));
  }
}

void FtpReplyAssembler::finish(QByteArray reply) {
  done_.push_back(std::move(reply));
  while (done_.size() > kMaxQueued) done_.pop_front();
}

QByteArray FtpReplyAssembler::takeReply() {
  if (done_.empty()) return QByteArray();
  QByteArray reply = std::move(done_.front());
  done_.pop_front();
  return reply;
}

void FtpReplyAssembler::reset() {
  line_.clear();
  overlong_ = false;
  code_.clear();
  reply_.clear();
  done_.clear();
}
