/*
 * Runs PasvReply::parse over a table of 227 replies, well formed and malformed, one named test per
 * row. The parser must give an address exactly when the row is marked valid, and only then are
 * host and port compared.
 */
#include <gtest/gtest.h>

#include "client/ftp/PasvReply.h"

namespace {

struct Case {
  const char* name;
  const char* reply;
  bool valid;
  const char* host;
  int port;
};

// Found by argument-dependent lookup, so it has to stay in the namespace of Case. Failures then
// show the row's name instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FtpPasvReply : public ::testing::TestWithParam<Case> {};

TEST_P(FtpPasvReply, Parses) {
  const Case& c = GetParam();
  const auto address = PasvReply::parse(QString::fromLatin1(c.reply));
  // Fatal on purpose: going on after a mismatch would dereference an empty optional below.
  ASSERT_EQ(address.has_value(), c.valid);
  if (!c.valid) return;
  EXPECT_EQ(address->host, QString::fromLatin1(c.host));
  EXPECT_EQ(address->port, c.port);
}

// The port is the fifth field times 256 plus the sixth: 4,1 gives 1025. Row names become test
// names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, FtpPasvReply,
    ::testing::Values(Case{"vsftpd", "227 Entering Passive Mode (127,0,0,1,119,222).\r\n", true, "127.0.0.1",
                           119 * 256 + 222},
                      Case{"spaces", "227 ok ( 10, 0 ,0,2 , 4,1 )\r\n", true, "10.0.0.2", 1025},
                      Case{"leading_zeros", "227 (127,000,0,01,0,21)", true, "127.0.0.1", 21},
                      Case{"text_after", "227 (1,2,3,4,0,1) and (9,9,9,9,9,9)", true, "1.2.3.4", 1},
                      Case{"no_brackets", "227 Entering Passive Mode 127,0,0,1,4,5", false, "", 0},
                      Case{"no_closing", "227 (127,0,0,1,4,5", false, "", 0},
                      Case{"closing_first", "227 )127,0,0,1,4,5(", false, "", 0},
                      Case{"five_fields", "227 (127,0,0,1,4)", false, "", 0},
                      Case{"seven_fields", "227 (127,0,0,1,4,5,6)", false, "", 0},
                      Case{"field_over_255", "227 (127,0,0,1,256,5)", false, "", 0},
                      Case{"negative", "227 (127,0,0,1,-4,5)", false, "", 0},
                      Case{"letters", "227 (127,0,0,x,4,5)", false, "", 0},
                      Case{"empty_field", "227 (127,0,,1,4,5)", false, "", 0},
                      Case{"long_number", "227 (127,0,0,1,0004,5)", false, "", 0},
                      Case{"port_zero", "227 (127,0,0,1,0,0)", false, "", 0}, Case{"empty", "", false, "", 0}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
