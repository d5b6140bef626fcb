/*
 * Checks which encoding Charset picks from a bare label, an XML declaration and an HTTP
 * Content-Type header. Each label goes through all three, with both kinds of quotes in XML and
 * with and without quotes in the header, so that the readers cannot drift apart. Two further
 * tables hold whole documents and headers where the place or form of the declaration decides.
 * Unknown is expected when no encoding is named, when the label is not supported, and for XML that
 * starts with a byte order mark.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "platform/Charset.h"

namespace {

using Charset::Encoding;

// Gives failure messages a readable name in place of a raw enum value. The switch has no default,
// so a compiler can warn when an enumerator is added; the last return covers values outside the
// enum.
const char* nameOf(Encoding e) {
  switch (e) {
    case Encoding::Unknown: return "Unknown";
    case Encoding::Utf8: return "Utf8";
    case Encoding::Cp936: return "Cp936";
    case Encoding::Latin1: return "Latin1";
  }
  return "?";
}

// One table for every reader of outside text: the same label means the same encoding in an XML
// declaration and in a Content-Type, and a UTF-8 byte order mark is never read as code page 936.
TEST(Charset, TheAgreedReadingOfLabelsDeclarationsAndMarks) {
  const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");
  struct Case {
    const char* label;
    Encoding expected;
  };
  // Labels match whole and without regard to case: "gb" and "gbk2" are Unknown although they
  // resemble "gbk". "gb18030" is not treated as code page 936 either, and "us-ascii" is read as
  // Latin1, which contains it.
  const Case labels[] = {
      {"gb2312", Encoding::Cp936},      {"GB2312", Encoding::Cp936},    {"gbk", Encoding::Cp936},
      {"x-gbk", Encoding::Cp936},       {"euc-cn", Encoding::Cp936},    {"EUC-CN", Encoding::Cp936},
      {"cp936", Encoding::Cp936},       {"csgb2312", Encoding::Cp936},  {"gb_2312-80", Encoding::Cp936},
      {"windows-936", Encoding::Cp936}, {"utf-8", Encoding::Utf8},      {"UTF8", Encoding::Utf8},
      {"iso-8859-1", Encoding::Latin1}, {"us-ascii", Encoding::Latin1}, {"gb18030", Encoding::Unknown},
      {"big5", Encoding::Unknown},      {"gb", Encoding::Unknown},      {"gbk2", Encoding::Unknown},
  };
  for (const Case& c : labels) {
    const QByteArray label(c.label);
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"" + label + "\"?><root/>";
    const QByteArray single = "<?xml version='1.0' encoding='" + label + "'?><root/>";
    const QByteArray header = "text/html; charset=" + label;
    const QByteArray quoted = "text/xml;charset=\"" + label + "\"";
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Charset::encodingOfLabel(QString::fromLatin1(label)), c.expected);
    // The yes-or-no form must give the same answer as the table for every label, Unknown ones
    // included.
    EXPECT_EQ(Charset::isCp936Label(QString::fromLatin1(label)), c.expected == Encoding::Cp936);
    EXPECT_EQ(Charset::xmlDeclaredEncoding(xml), c.expected) << nameOf(Charset::xmlDeclaredEncoding(xml));
    EXPECT_EQ(Charset::xmlDeclaredEncoding(single), c.expected);
    EXPECT_EQ(Charset::httpBodyEncoding("body", header), c.expected);
    EXPECT_EQ(Charset::httpBodyEncoding("body", quoted), c.expected);
    // A byte order mark says UTF-8 whatever the label: the XML parser follows the mark, an HTTP
    // body is UTF-8.
    EXPECT_EQ(Charset::xmlDeclaredEncoding(bom + xml), Encoding::Unknown);
    EXPECT_EQ(Charset::httpBodyEncoding(bom + "body", header), Encoding::Utf8);
  }

  struct Document {
    const char* what;
    QByteArray bytes;
    Encoding expected;
  };
  // Only a declaration at the very first byte counts, so a single space before it gives Unknown.
  // An encoding attribute on the root element, or a declaration inside the body, is not taken for
  // it.
  const Document documents[] = {
      {"no declaration", "<root/>", Encoding::Unknown},
      {"declaration without encoding", "<?xml version=\"1.0\"?><root encoding=\"gbk\"/>", Encoding::Unknown},
      {"space before the declaration", " <?xml version=\"1.0\" encoding=\"gbk\"?><root/>", Encoding::Unknown},
      {"spaces around =", "<?xml version=\"1.0\" encoding = \"gbk\" ?><root/>", Encoding::Cp936},
      {"encoding in the body only", "<root><?xml encoding=\"gbk\"?></root>", Encoding::Unknown},
      {"empty", "", Encoding::Unknown},
  };
  for (const Document& d : documents) { EXPECT_EQ(Charset::xmlDeclaredEncoding(d.bytes), d.expected) << d.what; }

  struct Header {
    const char* contentType;
    Encoding expected;
  };
  // The parameter name is matched whole and in any case: "xcharset" does not count, although it
  // ends in "charset". Other parameters may stand before it.
  const Header headers[] = {
      {"", Encoding::Unknown},
      {"text/html", Encoding::Unknown},
      {"TEXT/HTML; CHARSET=GBK", Encoding::Cp936},
      {"text/html; boundary=x; charset=euc-cn", Encoding::Cp936},
      {"text/html; xcharset=gbk", Encoding::Unknown},
  };
  for (const Header& h : headers) {
    // The body has no byte order mark, so the header alone decides here.
    EXPECT_EQ(Charset::httpBodyEncoding("body", h.contentType), h.expected) << h.contentType;
  }
}

}  // namespace
