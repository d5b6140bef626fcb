#include "client/ui/WebFaces.h"

#include <QWidget>

#include "client/ui/skin/Twips.h"
#include "client/ui/web/WebView.h"

namespace WebFaces {
namespace {

struct Place {
  int left, top, width, height;
};

// The view starts a little above and left of its container, which hides the page's own edge
// there; its right and bottom edges meet the container's, so no content and no scroll bar is cut.
void place(QWidget* webBg, WebView* web, Place frame, int left, int top) {
  web->setSilent(true);
  webBg->setGeometry(Twips::rect(frame.left, frame.top, frame.width, frame.height));
  web->setLeft(left);
  web->setTop(top);
  web->setWidth(frame.width - left);
  web->setHeight(frame.height - top);
}

}  // namespace

void placeHome(QWidget* webBg, WebView* web) { place(webBg, web, {470, 1080, 7095, 5260}, -25, -30); }

void placeOverUpload(QWidget* webBg, WebView* web) { place(webBg, web, {450, 2025, 7095, 3915}, -30, -30); }

}  // namespace WebFaces
