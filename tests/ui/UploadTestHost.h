#pragma once

#include <memory>

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "client/ui/MainWindowParts.h"

class MessionGO;
class WebView;
class frm_upload;

// A stand-in for the main window around the upload panel: a window of the main window's size
// with the panel and the web view at their places in it, the one runner, a banner that records
// its lines, and the one-second tick that shows a running transfer on the panel.
class UploadTestHost final : public QWidget, public UploadPanelHost {
 public:
  UploadTestHost();
  ~UploadTestHost() override;

  WebView* web() override { return web_; }
  MessionGO* runner() override { return runner_.get(); }
  bool IsLogin() const override { return true; }
  void showMsg(const QString& msg) override { banners << msg; }
  void Web_Face2() override;
  void Home_Face() override {}
  void transferEnded() override {
    ++transfersEnded;
    lastSendBytes_ = 0;
  }

  frm_upload& panel() { return *panel_; }
  QWidget* webBackground() const { return webBg_; }
  // The upload face as the menu bar opens it, waiting for the editor page to load.
  bool openUploadFace();
  // The main window's tick: the transfer figures while the runner sends.
  void tick();

  QStringList banners;
  int transfersEnded = 0;

 private:
  std::unique_ptr<MessionGO> runner_;
  QWidget* webBg_;
  WebView* web_;
  frm_upload* panel_;
  QTimer timer_;
  qint64 lastSendBytes_ = 0;
};
