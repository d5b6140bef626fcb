#include "client/ui/skin/Fonts.h"

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

#include "client/ui/WorkAhead.h"

namespace Fonts {

void installSubstitutions() {
  const QStringList cjk = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
  for (const QString& face : {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("新宋体")}) {
    QFont::insertSubstitutions(face, cjk);
  }
  // Latin text in Tahoma stays in a humanist sans; its Chinese characters fall back to the CJK faces.
  QFont::insertSubstitutions(QStringLiteral("Tahoma"), QStringList{QStringLiteral("DejaVu Sans")} + cjk);
  QFont::insertSubstitutions(QStringLiteral("DejaVu Sans"), cjk);
}

void lookUpAhead() {
  WorkAhead::start([] {
    // The faces, sizes and weights of the main window's labels, edit boxes and banner.
    const QString sample = QStringLiteral("快速导航登陆 0123 abc");
    for (const char* face : {"宋体", "Tahoma"}) {
      for (const qreal points : {9.0, 10.5}) {
        for (const bool bold : {false, true}) {
          QFont font(QString::fromUtf8(face));
          font.setPointSizeF(points);
          font.setBold(bold);
          QFontMetrics(font).horizontalAdvance(sample);
        }
      }
    }
  });
}

}  // namespace Fonts
