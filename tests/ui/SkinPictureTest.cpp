#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTransform>

#include "client/ui/WorkAhead.h"
#include "client/ui/skin/SkinPicture.h"
#include "client/ui/skin/outline/SvgTextOutliner.h"

namespace {

const QString kBanner = QStringLiteral(":/skin/gallery/banner.svg");

// A file that can't be opened gives an empty array, so a missing picture shows up as an invalid
// SVG in the checks that follow.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QImage render(const QByteArray& svg, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer renderer(svg);
  QPainter p(&image);
  renderer.render(&p);
  return image;
}

// The columns (x) that hold ink.
std::pair<int, int> inkColumns(const QImage& image) {
  // The starting values are reversed on purpose: an image without ink returns {width, -1}, which
  // fails the callers' range checks instead of looking like ink at column 0.
  int first = image.width(), last = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) > 0) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  }
  return {first, last};
}

TEST(SkinResources, EveryPictureIsAValidSvgWithItsWordsOutlined) {
  QDirIterator it(QStringLiteral(":/skin"), {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
  int pictures = 0;
  while (it.hasNext()) {
    const QString path = it.next();
    const QByteArray svg = readAll(path);
    EXPECT_TRUE(QSvgRenderer(svg).isValid()) << path.toStdString();
    // Text left in a built picture would be drawn with whatever font the machine has, so the words
    // have to be paths by now.
    EXPECT_FALSE(svg.contains("<text")) << path.toStdString();
    ++pictures;
  }
  // Guards against an empty resource folder, where the loop above would check nothing and still
  // pass.
  EXPECT_GE(pictures, 1);
  // The source keeps the words as text; the built picture holds them as outlines.
  const QByteArray source = readAll(QStringLiteral(VELTRO_SOURCE_DIR "/client/ui/skin/gallery/banner.svg"));
  EXPECT_TRUE(source.contains("<text"));
  const QByteArray built = readAll(kBanner);
  EXPECT_TRUE(built.contains(QStringLiteral("aria-label=\"VELTRO网络存储专家\"").toUtf8()));
}

TEST(SkinPicture, RendersAtTheDevicePixelRatio) {
  struct Case {
    qreal ratio;
    QSize device;
  };
  for (const Case& c : {Case{1.0, {480, 36}}, Case{2.0, {960, 72}}, Case{1.5, {720, 54}}}) {
    // The size asked for is in logical pixels and the pixmap holds size times ratio: 480 x 36 at
    // 1.5 is 720 x 54 device pixels.
    const QPixmap pm = SkinPicture::pixmap(kBanner, QSize(480, 36), c.ratio);
    EXPECT_EQ(pm.size(), c.device) << c.ratio;
    EXPECT_EQ(pm.devicePixelRatio(), c.ratio);
    EXPECT_EQ(pm.deviceIndependentSize().toSize(), QSize(480, 36));
  }
  EXPECT_EQ(SkinPicture::naturalSize(kBanner), QSize(960, 72));
  // Drawn afresh at twice the pixels, not the small picture blown up.
  const QImage one = SkinPicture::pixmap(kBanner, QSize(480, 36), 1).toImage();
  // QImage treats images of different formats as unequal. Without the conversion the inequality
  // below could hold because of the format alone.
  const QImage two = SkinPicture::pixmap(kBanner, QSize(480, 36), 2).toImage().convertToFormat(one.format());
  // Nearest-neighbour scaling doubles each pixel of the small picture, so equality here would mean
  // the large one carries no extra detail.
  EXPECT_NE(two, one.scaled(two.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
  EXPECT_TRUE(SkinPicture::pixmap(QStringLiteral(":/skin/none/missing.svg"), QSize(10, 10), 1).isNull());
  EXPECT_TRUE(SkinPicture::naturalSize(QStringLiteral(":/skin/none/missing.svg")).isEmpty());
}

// What SkinPicture::paint draws of a picture, on a transparent image of the given size.
QImage painted(const QString& path, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  SkinPicture::paint(p, QRectF(QPointF(0, 0), QSizeF(size)), path);
  return image;
}

QImage drawnAfresh(const QString& path, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer renderer(path);
  QPainter p(&image);
  // Edge pixels have to match exactly in the comparisons, so this reference drawing turns
  // antialiasing on.
  p.setRenderHint(QPainter::Antialiasing);
  renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
  return image;
}

TEST(SkinPicture, PicturesFromTheirKeptDocumentsDrawAsReadAfresh) {
  QDirIterator it(QStringLiteral(":/skin/btn_loginout"), {QStringLiteral("*.svg")}, QDir::Files);
  int pictures = 0;
  while (it.hasNext()) {
    const QString path = it.next();
    const QSize size = SkinPicture::naturalSize(path);
    // An empty size would make both drawings empty images, and they would then compare equal
    // without proving anything.
    ASSERT_FALSE(size.isEmpty()) << path.toStdString();
    const QImage expected = drawnAfresh(path, size);
    // Twice: the second time from the document kept since.
    EXPECT_EQ(painted(path, size), expected) << path.toStdString();
    EXPECT_EQ(painted(path, size), expected) << path.toStdString();
    // The pixmap's image may come in another format, so it is converted first and only the pixels
    // decide.
    EXPECT_EQ(SkinPicture::pixmap(path, size, 1).toImage().convertToFormat(expected.format()), expected)
        << path.toStdString();
    ++pictures;
  }
  EXPECT_GE(pictures, 10);
}

// The upload panel's pictures, drawn ahead on the worker as the main window's are: what the
// windows then paint is the same pixels as the vectors drawn on the spot, and stays so.
TEST(SkinPicture, PicturesDrawnAheadAreThePixelsDrawnOnTheSpot) {
  const QString folder = QStringLiteral(":/skin/frm_upload");
  SkinPicture::drawAhead(folder, 1.0);
  QDirIterator it(folder, {QStringLiteral("*.svg")}, QDir::Files);
  int pictures = 0;
  while (it.hasNext()) {
    const QString path = it.next();
    const QSize size = SkinPicture::naturalSize(path);
    const QImage expected = drawnAfresh(path, size);
    EXPECT_EQ(painted(path, size), expected) << path.toStdString();
    EXPECT_EQ(painted(path, size), expected) << path.toStdString();
    ++pictures;
  }
  EXPECT_GE(pictures, 10);
  WorkAhead::finish();
}

// Kept rasters stand in for the vectors only where they are the same pixels: unscaled, on whole
// pixels. Elsewhere the vectors are drawn.
TEST(SkinPicture, AScaledOrHalfPixelPlaceIsDrawnAsVectors) {
  const QString path = QStringLiteral(":/skin/btn_loginout/online.svg");
  const QSize size = SkinPicture::naturalSize(path);
  struct Case {
    const char* name;
    QTransform transform;
    QRectF target;
  };
  const QRectF whole(QPointF(0, 0), QSizeF(size));
  for (const Case& c : {Case{"moved by whole pixels", QTransform::fromTranslate(3, 2), whole},
                        Case{"target on whole pixels", QTransform(), whole.translated(5, 1)},
                        Case{"moved by half a pixel", QTransform::fromTranslate(0.5, 0.5), whole},
                        Case{"scaled", QTransform::fromScale(2, 1.5), whole},
                        Case{"target between pixels", QTransform(), whole.translated(0.25, 0)}}) {
    const QSize canvas = size * 3;
    QImage ours(canvas, QImage::Format_ARGB32_Premultiplied);
    QImage vectors(canvas, QImage::Format_ARGB32_Premultiplied);
    ours.fill(Qt::transparent);
    vectors.fill(Qt::transparent);
    {
      QPainter p(&ours);
      p.setTransform(c.transform);
      SkinPicture::paint(p, c.target, path);
      QPainter q(&vectors);
      q.setTransform(c.transform);
      q.setRenderHint(QPainter::Antialiasing);
      QSvgRenderer(path).render(&q, c.target);
    }
    EXPECT_EQ(ours, vectors) << c.name;
  }
}

TEST(SkinPicture, AFileOutsideTheResourcesIsReadAfreshEachTime) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("face.svg"));
  // The file is closed when f leaves the lambda, so the new content is on disk before the next
  // paint reads it. A failed ASSERT leaves only the lambda, not the test.
  const auto write = [&](const char* colour) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray fill = QByteArray("fill=\"") + colour + "\"";
    f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" height=\"8\" " +
            fill + "/></svg>");
  };
  write("#ff0000");
  EXPECT_EQ(painted(path, QSize(8, 8)).pixel(4, 4), qRgb(255, 0, 0));
  // The path stays the same and only the content changes. A document kept by path would still draw
  // red here.
  write("#0000ff");
  EXPECT_EQ(painted(path, QSize(8, 8)).pixel(4, 4), qRgb(0, 0, 255));
}

const QString kFamily = QStringLiteral("Noto Sans CJK SC");

QByteArray doc(const char* body) {
  return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"40\">") + body + "</svg>";
}

TEST(SvgTextOutliner, WordsBecomePathsWhereTheTextWas) {
  // One outliner serves the whole table, so the cases also show that a call leaves nothing behind
  // that moves the next one.
  SvgTextOutliner outliner(kFamily, kFamily);
  struct Case {
    const char* body;
    int left, right;
  };
  // The same word, anchored at its start, middle and end, lands where the anchor puts it.
  for (const Case& c :
       {Case{"<text x=\"10\" y=\"30\" font-size=\"20\" fill=\"#000\">网络存储</text>", 10, 90},
        Case{"<text x=\"100\" y=\"30\" font-size=\"20\" text-anchor=\"middle\">网络存储</text>", 60, 140},
        Case{"<text x=\"190\" y=\"30\" font-size=\"20\" text-anchor=\"end\">网络存储</text>", 110, 190},
        Case{"<g font-size=\"20\"><text x=\"10\" y=\"30\">网络存储</text></g>", 10, 90}}) {
    // Four characters at size 20 advance 80 units. Anchored in the middle at 100 they span 60 to
    // 140, and anchored at the end at 190 they span 110 to 190.
    const QByteArray out = outliner.outline(doc(c.body));
    ASSERT_FALSE(out.isEmpty()) << outliner.error().toStdString();
    EXPECT_FALSE(out.contains("<text")) << c.body;
    EXPECT_TRUE(out.contains("<path")) << c.body;
    const auto [first, last] = inkColumns(render(out, QSize(200, 40)));
    // The ink may start up to 4 columns inside the left edge and stop up to 12 short of the right
    // one, since glyphs don't fill their full advance. Two columns are allowed outside.
    EXPECT_GE(first, c.left - 2) << c.body;
    EXPECT_LE(first, c.left + 4) << c.body;
    EXPECT_LE(last, c.right + 2) << c.body;
    EXPECT_GE(last, c.right - 12) << c.body;
  }
}

TEST(SvgTextOutliner, KeepsEverythingElseAndRefusesNestedText) {
  SvgTextOutliner outliner(kFamily, kFamily);
  const QByteArray out = outliner.outline(doc(
      "<!-- a note --><rect width=\"5\" height=\"5\" fill=\"#1478a0\"/><text id=\"t\" opacity=\"0.5\" x=\"0\" y=\"20\">A&amp;B</text>"));
  EXPECT_TRUE(out.contains("<rect width=\"5\" height=\"5\" fill=\"#1478a0\"/>")) << out.toStdString();
  EXPECT_TRUE(out.contains("<!-- a note -->"));
  EXPECT_TRUE(out.contains("id=\"t\""));
  EXPECT_TRUE(out.contains("opacity=\"0.5\""));
  // The label has to be escaped again when written, or the bare ampersand would make the output
  // malformed XML.
  EXPECT_TRUE(out.contains("aria-label=\"A&amp;B\""));
  EXPECT_TRUE(out.contains("<svg xmlns=\"http://www.w3.org/2000/svg\"")) << "no invented prefixes";
  // Bold words are drawn with other outlines than regular ones.
  const QByteArray regular = outliner.outline(doc("<text x=\"0\" y=\"20\">网</text>"));
  const QByteArray bold = outliner.outline(doc("<text x=\"0\" y=\"20\" font-weight=\"bold\">网</text>"));
  EXPECT_NE(regular, bold);
  // A tspan inside the text is refused as a whole: the result is empty and error() tells why,
  // rather than part of the words being lost.
  EXPECT_TRUE(outliner.outline(doc("<text x=\"0\" y=\"20\">a<tspan>b</tspan></text>")).isEmpty());
  EXPECT_FALSE(outliner.error().isEmpty());
  // Malformed XML gives an empty result as well.
  EXPECT_TRUE(outliner.outline("<svg><unclosed></svg>").isEmpty());
}

}  // namespace
