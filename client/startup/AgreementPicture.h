#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include "client/install/Agreement.h"

class QPainter;

// The agreement window's background: the service's mark and slogan, the welcome, the framed
// rules, what follows a breach, and the two drawn buttons along the bottom, all drawn from
// the agreement text in the CJK face at the device's pixel ratio.
namespace AgreementPicture {

inline constexpr QSize kSize{600, 400};

// Where the two drawn buttons lie, in the picture's pixels.
QRect acceptButton();
QRect refuseButton();

// Paints the picture into the painter's top-left kSize logical pixels.
void paint(QPainter& painter, const Agreement::Content& content);
// The same into an image of kSize logical pixels at dpr.
QImage render(const Agreement::Content& content, qreal dpr);

}  // namespace AgreementPicture
