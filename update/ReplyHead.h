#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The header of a reply to the updater's request, gathered until the blank line arrives.
class ReplyHead {
 public:
  // Longest header accepted; a peer that sends more without a blank line is not a web server.
  static constexpr qsizetype kMaxHeadBytes = 64 * 1024;

  enum class Outcome {
    Incomplete,  // no blank line yet: wait for more
    Ready,       // 2xx with a usable length; body() holds what followed the blank line
    TooLong,     // no blank line within kMaxHeadBytes
    BadStatus,   // a status line that does not say 2xx
    NoLength,    // no "CONTENT-LENGTH:" line, or a value that is not a count
  };

  // Adds the bytes of one arrival.
  Outcome feed(QByteArrayView bytes);

  int status() const { return status_; }
  QString statusLine() const { return statusLine_; }
  // The announced body length (valid once Ready).
  qint64 contentLength() const { return contentLength_; }
  // The bytes after the blank line that came with the header's last arrival.
  QByteArray takeBody();

  // The value of the first "CONTENT-LENGTH:" in the upper-cased header, from just after the colon
  // to the end of that line, trimmed (so "Content-Length:12" reads 12 too); nothing when absent
  // or not a count. A count too long for 64 bits reads as the largest one: it is too large
  // either way.
  static std::optional<qint64> contentLengthIn(const QString& header);

 private:
  QByteArray gathered_;
  QByteArray body_;
  QString statusLine_;
  int status_ = 0;
  qint64 contentLength_ = 0;
};
