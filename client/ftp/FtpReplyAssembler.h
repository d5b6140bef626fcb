#pragma once

#include <deque>

#include <QByteArray>
#include <QByteArrayView>

// Cuts the control connection's byte stream into complete FTP replies. A reply is one line
// "NNN text", or a multi-line reply that opens with "NNN-" and ends with the first line that
// starts with the same code and a space. Lines end with CR LF (a bare LF is taken as well).
// Blank lines are dropped; any other line outside a multi-line reply is a reply of its own,
// whatever it holds, so a server's junk is judged (and refused) like any unexpected reply.
//
// Everything is bounded: an overlong line keeps its first kMaxLine bytes, a multi-line reply
// its first kMaxReply bytes plus its closing line, and at most kMaxQueued replies wait to be
// taken (the oldest go first).
class FtpReplyAssembler {
 public:
  static constexpr qsizetype kMaxLine = 8 * 1024;
  static constexpr qsizetype kMaxReply = 64 * 1024;
  static constexpr std::size_t kMaxQueued = 64;

  void feed(QByteArrayView bytes);
  bool hasReply() const { return !done_.empty(); }
  // The oldest complete reply, with its line ends; empty when there is none.
  QByteArray takeReply();
  // Forgets everything, for a new connection.
  void reset();

 private:
  void takeLine(const QByteArray& line);
  void finish(QByteArray reply);

  QByteArray line_;        // the line being received
  bool overlong_ = false;  // the rest of the current line is dropped
  QByteArray code_;        // the open multi-line reply's code, empty when none is open
  QByteArray reply_;       // the open multi-line reply so far
  std::deque<QByteArray> done_;
};
