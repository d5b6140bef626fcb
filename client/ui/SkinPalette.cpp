#include "client/ui/SkinPalette.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace SkinPalette {

void apply() {
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
  // Set explicitly, so a later change of the desktop's theme leaves it alone.
  QApplication::setPalette(QApplication::style()->standardPalette());
}

}  // namespace SkinPalette
