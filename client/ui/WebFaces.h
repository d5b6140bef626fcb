#pragma once

class QWidget;
class WebView;

// The two places of the main window's web view: over the home face, and over the middle of the
// upload panel (the description editor). The frame web_bg crops the view a little inside it.
namespace WebFaces {

void placeHome(QWidget* webBg, WebView* web);        // Web_Face
void placeOverUpload(QWidget* webBg, WebView* web);  // Web_Face2

}  // namespace WebFaces
