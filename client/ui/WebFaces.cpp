#include "client/ui/WebFaces.h"

#include <QWidget>

#include "client/ui/skin/Twips.h"
#include "client/ui/web/WebView.h"

namespace WebFaces {
namespace {

struct Place {
  int left, top, width, height;
};

void place(QWidget* webBg, WebView* web, Place frame, Place view) {
  web->setSilent(true);
  webBg->setGeometry(Twips::rect(frame.left, frame.top, frame.width, frame.height));
  web->setLeft(view.left);
  web->setTop(view.top);
  web->setWidth(view.width);
  web->setHeight(view.height);
}

}  // namespace

void placeHome(QWidget* webBg, WebView* web) { place(webBg, web, {470, 1080, 7095, 5260}, {-25, -30, 7400, 5445}); }

void placeOverUpload(QWidget* webBg, WebView* web) {
  place(webBg, web, {450, 2025, 7095, 3915}, {-30, -30, 7400, 4200});
}

}  // namespace WebFaces
