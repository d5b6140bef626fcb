#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>

#include "client/ui/SkinPalette.h"
#include "client/ui/btn_loginout.h"
#include "client/ui/web/WebView.h"
#include "tests/ui/MainWindowFixture.h"

namespace {

// A desktop's dark palette: light text on dark ground.
QPalette darkPalette() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(37, 37, 38));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  dark.setColor(QPalette::Button, QColor(50, 50, 50));
  dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  dark.setColor(QPalette::Highlight, QColor(60, 110, 200));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  dark.setColor(QPalette::Link, QColor(140, 180, 255));
  dark.setColor(QPalette::ToolTipBase, QColor(50, 50, 50));
  dark.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
  return dark;
}

class DarkPaletteTest : public MainWindowTest {
 protected:
  // The logged-out main window as drawn, with the web view's area blanked (its page is the
  // service's, loaded in its own time).
  QImage face() {
    openWindow();
    EXPECT_EQ(window->Form_Load(), btn_loginout::Start::Shown);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    painter.fillRect(QRect(window->web()->mapTo(window.get(), QPoint(0, 0)), window->web()->size()), Qt::magenta);
    return image;
  }
};

// Whatever the desktop's palette, the skinned window shows the skin's colours only.
TEST_F(DarkPaletteTest, TheMainWindowLooksTheSameUnderADarkPalette) {
  const QPalette system = QApplication::palette();
  SkinPalette::apply();
  const QImage light = face();
  QApplication::setPalette(darkPalette());
  SkinPalette::apply();
  const QImage dark = face();
  QApplication::setPalette(system);
  ASSERT_EQ(light.size(), dark.size());
  int differing = 0;
  for (int y = 0; y < light.height(); ++y) {
    for (int x = 0; x < light.width(); ++x) differing += light.pixel(x, y) != dark.pixel(x, y) ? 1 : 0;
  }
  EXPECT_EQ(differing, 0);
  if (differing) {
    light.save(QStringLiteral(VELTRO_BINARY_DIR "/dark-palette-light.png"));
    dark.save(QStringLiteral(VELTRO_BINARY_DIR "/dark-palette-dark.png"));
  }
}

}  // namespace
