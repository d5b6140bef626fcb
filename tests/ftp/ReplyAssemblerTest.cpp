/*
 * Feeds control connection text to FtpReplyAssembler and compares the replies it hands out. Bytes
 * go in through feed in pieces of any size; drain then takes the finished replies in the order
 * they arrived. The table shows that the cuts between pieces do not matter, and the single tests
 * after it cover the limits on line, reply and queue length, and reset.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include "client/ftp/FtpReplyAssembler.h"

namespace {

// Empties the queue of finished replies. Text of an unfinished reply does not show up here.
QList<QByteArray> drain(FtpReplyAssembler& a) {
  QList<QByteArray> out;
  while (a.hasReply()) out.append(a.takeReply());
  return out;
}

QList<QByteArray> assemble(const QByteArray& stream) {
  FtpReplyAssembler a;
  a.feed(stream);
  return drain(a);
}

// replies holds the expected replies with their line ends as they arrived.
struct Case {
  const char* name;
  QByteArray stream;
  QList<QByteArray> replies;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FtpReplyAssemblerCases : public ::testing::TestWithParam<Case> {};

// A cut at 0 or at the full size makes one piece empty, so an empty feed is covered as well. "220
// ready\r\n" has 11 bytes and is tried with 12 cuts, one of them between \r and \n.
TEST_P(FtpReplyAssemblerCases, WholeAndSplitAtEveryByteGiveTheSameReplies) {
  const Case& c = GetParam();
  EXPECT_EQ(assemble(c.stream), c.replies);
  // The same stream arriving in two pieces, cut anywhere, and one byte at a time.
  for (qsizetype cut = 0; cut <= c.stream.size(); ++cut) {
    FtpReplyAssembler a;
    a.feed(c.stream.left(cut));
    a.feed(c.stream.mid(cut));
    EXPECT_EQ(drain(a), c.replies) << "cut at " << cut;
  }
  FtpReplyAssembler bytewise;
  for (char ch : c.stream) bytewise.feed(QByteArrayView(&ch, 1));
  EXPECT_EQ(drain(bytewise), c.replies);
}

// A reply opened by "211-" runs on to the first line that has 211 without a dash, so "200 not the
// end" and "211-still" stay inside it. Blank lines between replies vanish, and text without its
// end gives no reply.
INSTANTIATE_TEST_SUITE_P(
    Streams, FtpReplyAssemblerCases,
    ::testing::Values(
        Case{"single", "220 ready\r\n", {"220 ready\r\n"}},
        Case{"two_in_one_segment",
             "226 Transfer complete.\r\n200 NOOP ok.\r\n",
             {"226 Transfer complete.\r\n", "200 NOOP ok.\r\n"}},
        Case{"multi_line",
             "230-Welcome\r\n230-second\r\n230 Logged in.\r\n",
             {"230-Welcome\r\n230-second\r\n230 Logged in.\r\n"}},
        // Inner lines may start with other codes, or the same code and a dash.
        Case{"multi_line_inner_codes",
             "211-Features:\r\n 213 SIZE\r\n200 not the end\r\n211-still\r\n211 End\r\n",
             {"211-Features:\r\n 213 SIZE\r\n200 not the end\r\n211-still\r\n211 End\r\n"}},
        Case{"bare_line_feeds", "220-a\n220 b\n331 pw\n", {"220-a\n220 b\n", "331 pw\n"}},
        Case{"code_alone_ends_multi_line", "250-x\r\n250\r\n", {"250-x\r\n250\r\n"}},
        Case{"blank_lines_dropped", "\r\n\r\n220 ok\r\n\r\n", {"220 ok\r\n"}},
        Case{"junk_is_a_reply_of_its_own", "hello there\r\n\x01\x02\r\n", {"hello there\r\n", "\x01\x02\r\n"}},
        Case{"unfinished_line_waits", "220 ok\r\n213 50", {"220 ok\r\n"}},
        Case{"unfinished_multi_line_waits", "220-a\r\n220-b\r\n", {}}),
    [](const auto& instance) { return std::string(instance.param.name); });

// The line is cut to the limit, with two bytes more for the line end. The reply after it must come
// out whole, so the dropped part may not swallow the line end.
TEST(FtpReplyAssembler, OverlongLineKeepsItsStartAndEnds) {
  FtpReplyAssembler a;
  a.feed("550 ");
  a.feed(QByteArray(FtpReplyAssembler::kMaxLine * 3, 'x'));
  a.feed("\r\n226 done\r\n");
  const QList<QByteArray> out = drain(a);
  ASSERT_EQ(out.size(), 2);
  EXPECT_TRUE(out[0].startsWith("550 xxx"));
  EXPECT_LE(out[0].size(), FtpReplyAssembler::kMaxLine + 2);
  EXPECT_EQ(out[1], "226 done\r\n");
}

// The 5000 lines of 106 bytes come to 530000 bytes. The 9 bytes above the limit are the closing
// "220 end\r\n", which is kept even when the reply is already full, because it ends the reply.
TEST(FtpReplyAssembler, EndlessMultiLineReplyStaysBounded) {
  FtpReplyAssembler a;
  a.feed("220-start\r\n");
  const QByteArray line = "220-" + QByteArray(100, 'y') + "\r\n";
  for (int i = 0; i < 5000; ++i) a.feed(line);
  a.feed("220 end\r\n");
  const QList<QByteArray> out = drain(a);
  ASSERT_EQ(out.size(), 1);
  EXPECT_LE(out[0].size(), FtpReplyAssembler::kMaxReply + 9);
  EXPECT_TRUE(out[0].startsWith("220-start\r\n"));
  EXPECT_TRUE(out[0].endsWith("220 end\r\n"));
}

// When the queue is full the oldest replies give way, so the last one fed, n99, is still there.
TEST(FtpReplyAssembler, QueueKeepsTheNewestReplies) {
  FtpReplyAssembler a;
  for (int i = 0; i < 100; ++i) a.feed("200 n" + QByteArray::number(i) + "\r\n");
  const QList<QByteArray> out = drain(a);
  ASSERT_EQ(out.size(), qsizetype(FtpReplyAssembler::kMaxQueued));
  EXPECT_EQ(out.back(), "200 n99\r\n");
}

// Both an open multi-line reply and half a line are pending at the reset. Left in place, the half
// line would join the new text as "213 1220 new".
TEST(FtpReplyAssembler, ResetForgetsPartsOfTheOldConnection) {
  FtpReplyAssembler a;
  a.feed("220-half\r\n213 1");
  a.reset();
  a.feed("220 new\r\n");
  EXPECT_EQ(drain(a), QList<QByteArray>{"220 new\r\n"});
  // Taking from an empty queue gives an empty array.
  EXPECT_TRUE(a.takeReply().isEmpty());
}

}  // namespace
