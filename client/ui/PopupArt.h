#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QPainter;
class QRectF;

// The pictures of the popup and notice windows and the dialogs: SVG sources of the skin
// (":/skin/..."), rendered at the painter's device pixel ratio so they stay crisp at any scale.
namespace PopupArt {

// `resource` rendered to fill `size` logical pixels at `dpr`.
QImage render(const QString& resource, const QSize& size, qreal dpr);
// The same with every pixel either opaque or clear, for windows whose key colour shows
// through around the picture: a blended edge would leave a fringe of the key colour.
QImage renderHardEdged(const QString& resource, const QSize& size, qreal dpr);
// Draws `resource` into `target` of a painter at the painter's device pixel ratio.
void draw(QPainter& painter, const QRectF& target, const QString& resource);

}  // namespace PopupArt
