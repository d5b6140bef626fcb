#include "client/ui/skin/Fonts.h"

#include <QFont>
#include <QStringList>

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

}  // namespace Fonts
