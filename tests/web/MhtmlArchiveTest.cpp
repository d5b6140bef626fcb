/*
 * Checks MhtmlArchive on archives built from literals and on a saved editor page read from disk.
 * The two transfer decodings are tried alone first, then parse() on whole archives, whose parts
 * are reached by position, address and content id, with root() giving the page itself. An archive
 * that cannot be read is expected to give an invalid object with no parts and no root. The tests
 * share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "client/ui/web/MhtmlArchive.h"

namespace {

struct QpCase {
  const char* name;
  QByteArray encoded;
  QByteArray decoded;
};

TEST(MhtmlArchive, QuotedPrintableDecoding) {
  // Blanks are dropped just before a line end or the end of the input, and a = goes when it starts
  // a valid escape or a soft break. In "a=Zb=" the first = stays because Z is no hex digit, while
  // the last one is a soft break with nothing after it.
  const QpCase cases[] = {
      {"plain text stays", "abc def", "abc def"},
      {"hex escapes, both cases", "=3D=c3=E8", "=\xC3\xE8"},
      {"soft break CRLF joins lines", "ab=\r\ncd", "abcd"},
      {"soft break LF joins lines", "ab=\ncd", "abcd"},
      {"padding after the soft break mark", "ab= \t\r\ncd", "abcd"},
      {"hard breaks stay", "ab\r\ncd", "ab\r\ncd"},
      {"trailing blanks of a line are padding", "ab  \r\ncd \t", "ab\r\ncd"},
      {"blanks inside a line stay", "a  b", "a  b"},
      {"a stray = stays", "a=Zb=", "a=Zb"},
      {"= at the very end is a soft break", "abc=", "abc"},
      {"a short escape at the end stays", "a=4", "a=4"},
  };
  for (const QpCase& c : cases) { EXPECT_EQ(MhtmlArchive::decodeQuotedPrintable(c.encoded), c.decoded) << c.name; }
}

TEST(MhtmlArchive, Base64DecodingIgnoresLineBreaks) {
  // Without the breaks and blanks this is aGVsbG8gd29ybGQ=, 16 characters with one padding sign,
  // so 11 bytes come out.
  EXPECT_EQ(MhtmlArchive::decodeBase64("aGVs\r\nbG8g\n d29y bGQ="), QByteArray("hello world"));
  EXPECT_EQ(MhtmlArchive::decodeBase64(""), QByteArray());
}

// The text must hold bare LF, as a CRLF already in it would become CR CR LF.
QByteArray crlf(const char* text) { return QByteArray(text).replace("\n", "\r\n"); }

TEST(MhtmlArchive, PartsWithTheirHeaders) {
  const QByteArray archive = crlf(
      "MIME-Version: 1.0\n"
      "Content-Location: http://site.example/editor/page.htm\n"
      "Content-Type: multipart/related; boundary=XYZ;\n"
      "\tstart=\"<root@x>\"\n"
      "\n"
      "preamble that is not a part\n"
      "--XYZ\n"
      "Content-Type: text/css\n"
      "Content-Location: style.css\n"
      "\n"
      "b { }\n"
      "--XYZ\n"
      "Content-Type: text/html;\n"
      " charset=\"GB2312\"\n"
      "Content-ID: <root@x>\n"
      "Content-Transfer-Encoding: quoted-printable\n"
      "Content-Location: http://site.example/editor/page.htm\n"
      "\n"
      "<p>=D6=D0=CE=C4</p>\n"
      "--XYZnot a delimiter\n"
      "--XYZ--\n"
      "epilogue\n");
  const MhtmlArchive parsed = MhtmlArchive::parse(archive);
  ASSERT_TRUE(parsed.isValid());
  ASSERT_EQ(parsed.parts().size(), 2);

  const MhtmlPart& css = parsed.parts()[0];
  EXPECT_EQ(css.mimeType(), QByteArray("text/css"));
  EXPECT_EQ(css.location, QUrl("http://site.example/editor/style.css")) << "relative to the archive's location";
  // The line break before a delimiter belongs to the delimiter, so the body ends at the brace.
  EXPECT_EQ(css.body, QByteArray("b { }"));

  const MhtmlPart* root = parsed.root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root, &parsed.parts()[1]) << "the start parameter names the page";
  EXPECT_EQ(root->contentId, QByteArray("root@x"));
  // The charset stands on a folded header line and is given back in lower case.
  EXPECT_EQ(root->charset(), QByteArray("gb2312"));
  // The bytes D6 D0 CE C4 are 中文 in the part's own charset. The --XYZnot line stays in the body
  // because other text follows the boundary on it.
  EXPECT_EQ(root->text(), QStringLiteral("<p>中文</p>\r\n--XYZnot a delimiter"));

  // The fragment plays no part in the lookup.
  EXPECT_EQ(parsed.partAt(QUrl("http://site.example/editor/style.css#top")), &css);
  EXPECT_EQ(parsed.partAt(QUrl("http://site.example/other.css")), nullptr);
  // The angle brackets are optional here, while contentId is kept without them.
  EXPECT_EQ(parsed.partWithId("<root@x>"), root);
  EXPECT_EQ(parsed.partWithId("nobody@x"), nullptr);
}

struct ShapeCase {
  const char* name;
  QByteArray archive;
  int parts;  // 0: not readable
  QByteArray rootBody;
};

TEST(MhtmlArchive, ArchiveShapes) {
  // A part may come without headers: in "--b\n\nA" the empty line straight after the delimiter
  // ends an empty header block, and A is the body.
  const ShapeCase cases[] = {
      {"first part is the page without a start parameter",
       crlf("Content-Type: multipart/related; boundary=\"b\"\n\n--b\nContent-Type: text/html\n\nA\n--b\n"
            "Content-Type: text/plain\n\nB\n--b--\n"),
       2, "A"},
      {"an unclosed last part is kept", crlf("Content-Type: multipart/related; boundary=b\n\n--b\n\nA\n--b\n\nB"), 2,
       "A"},
      {"LF line ends", "Content-Type: multipart/related; boundary=b\n\n--b\n\nA\n--b--\n", 1, "A"},
      {"a page saved alone", crlf("Content-Type: text/html\nContent-Transfer-Encoding: base64\n\nPGI+\n"), 1, "<b>"},
      {"multipart without a boundary", crlf("Content-Type: multipart/related\n\n--b\n\nA\n--b--\n"), 0, ""},
      {"no headers at all", "\r\n\r\nhello", 0, ""},
      {"empty file", "", 0, ""},
  };
  for (const ShapeCase& c : cases) {
    const MhtmlArchive parsed = MhtmlArchive::parse(c.archive);
    EXPECT_EQ(parsed.parts().size(), c.parts) << c.name;
    if (c.parts > 0) {
      // Must stop here on null, since the next line reads through the pointer; later shapes are
      // then not tried.
      ASSERT_NE(parsed.root(), nullptr) << c.name;
      EXPECT_EQ(parsed.root()->body, c.rootBody) << c.name;
    } else {
      EXPECT_FALSE(parsed.isValid()) << c.name;
      EXPECT_EQ(parsed.root(), nullptr) << c.name;
    }
  }
}

TEST(MhtmlArchive, TheEditorFixture) {
  QFile file(QStringLiteral(VELTRO_SOURCE_DIR "/tests/web/editor.mht"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const MhtmlArchive parsed = MhtmlArchive::parse(file.readAll());
  ASSERT_EQ(parsed.parts().size(), 3);
  const MhtmlPart* root = parsed.root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->mimeType(), QByteArray("text/html"));
  // QUrl::path() decodes percent escapes, hence the plain space here and the %20 in the lookup
  // further down.
  EXPECT_EQ(root->location.path(), QStringLiteral("/C:/Program Files/VELTRO/cache/ubb.htm"));
  const QString text = root->text();
  EXPECT_TRUE(text.contains(QStringLiteral("<div id=\"title\">描述编辑器</div>")));
  EXPECT_TRUE(text.contains(QStringLiteral("分成几段软换行，读取器必须把它们重新接起来"))) << "soft breaks joined";
  const MhtmlPart* script =
      parsed.partAt(QUrl(QStringLiteral("file:///C:/Program%20Files/VELTRO/cache/ubb_files/editor.js")));
  ASSERT_NE(script, nullptr);
  EXPECT_TRUE(script->body.startsWith("function switchToCode()"));
  const MhtmlPart& gif = parsed.parts()[2];
  EXPECT_EQ(gif.mimeType(), QByteArray("image/gif"));
  EXPECT_TRUE(gif.body.startsWith("GIF89a"));
  // The exact size shows any byte lost or added in the base64 decoding, which the signature alone
  // would not.
  EXPECT_EQ(gif.body.size(), 43);
}

}  // namespace
