/*
 * Checks the helpers behind the skin: twips turned into pixels, colours held as numbers or stored
 * text, and substitutes for Chinese font names. The value tests walk tables of input and expected
 * output. The colour tests read the application's palette, so a QGuiApplication must be running,
 * and the font test installs the substitutions before it builds its font.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>

#include "client/ui/skin/Fonts.h"
#include "client/ui/skin/Twips.h"
#include "client/ui/skin/VbColor.h"

namespace {

TEST(Twips, FifteenToAPixelRoundingToTheNearest) {
  struct Case {
    double twips;
    int px;
  };
  // Fifteen twips make a pixel: 7 / 15 = 0.47 gives 0, 8 / 15 = 0.53 gives 1, and 7435.8 / 15 =
  // 495.72 gives 496.
  for (const Case& c : {Case{0, 0}, Case{15, 1}, Case{11340, 756}, Case{7380, 492}, Case{7, 0}, Case{8, 1},
                        Case{4425, 295}, Case{-30, -2}, Case{7435.8, 496}}) {
    EXPECT_EQ(Twips::toPx(c.twips), c.px) << c.twips;
  }
  EXPECT_EQ(Twips::rect(7680, 3000, 2850, 2550), QRect(512, 200, 190, 170));
}

TEST(VbColor, BlueGreenRedOrderAndSystemColours) {
  EXPECT_EQ(VbColor::toColor(0x00004F35u), QColor(0x35, 0x4F, 0x00));
  EXPECT_EQ(VbColor::toColor(0x00E4FDF3u), QColor(0xF3, 0xFD, 0xE4));
  EXPECT_EQ(VbColor::fromColor(QColor(0x14, 0x78, 0xA0)), 0x00A07814u);
  const QPalette palette = QGuiApplication::palette();
  // With the top bit set, the low byte selects a system colour instead of holding red.
  EXPECT_EQ(VbColor::toColor(0x80000012u), palette.color(QPalette::Active, QPalette::ButtonText));
  EXPECT_EQ(VbColor::toColor(0x80000002u), palette.color(QPalette::Active, QPalette::Highlight));
  EXPECT_EQ(VbColor::toColor(0x8000000Fu), palette.color(QPalette::Active, QPalette::Button));
}

TEST(VbColor, ParsesStoredForms) {
  struct Case {
    const char* text;
    std::optional<quint32> value;
  };
  // The negative decimal is the same 32 bits read as signed: 4294967296 - 2147483646 = 0x80000002.
  for (const Case& c : {Case{"&H80000002", 0x80000002u}, Case{"&h00a07814&", 0x00A07814u}, Case{" 255 ", 255u},
                        Case{"-2147483646", 0x80000002u}, Case{"red", std::nullopt}, Case{"", std::nullopt},
                        Case{"&H", std::nullopt}, Case{"&HXYZ", std::nullopt}}) {
    EXPECT_EQ(VbColor::parse(QString::fromUtf8(c.text)), c.value) << c.text;
  }
}

TEST(Fonts, ChineseFacesRenderWithAnInstalledCjkFace) {
  Fonts::installSubstitutions();
  const QFont song(QStringLiteral("宋体"), 9);
  const QFontMetrics metrics(song);
  for (const QChar ch : QStringLiteral("网络存储专家登录")) EXPECT_TRUE(metrics.inFont(ch)) << int(ch.unicode());
  const QString family = QFontInfo(song).family();
  EXPECT_TRUE(family.contains(QStringLiteral("CJK")) || family.contains(QStringLiteral("WenQuanYi")))
      << family.toStdString();
}

}  // namespace
