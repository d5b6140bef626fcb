#pragma once

#include <QString>

class MessionGO;
class QScreen;
class WebView;

// The seams between the main window and the windows it hosts or hands over to, so each can be
// built and tested on its own: the upload panel (frm_upload) and the mini status bar (MinFrame).

// What the upload panel needs from the main window.
class UploadPanelHost {
 public:
  virtual ~UploadPanelHost() = default;
  // The main window's web view (the description editor page is shown in it).
  virtual WebView* web() = 0;
  // The one upload runner, MessionQuerer.
  virtual MessionGO* runner() = 0;
  virtual bool IsLogin() const = 0;
  // The status banner's showMsg.
  virtual void showMsg(const QString& msg) = 0;
  // The web view over the upload panel (after UpLoad_Face), and back to the home face.
  virtual void Web_Face2() = 0;
  virtual void Home_Face() = 0;
  // A finished task: the next transfer's first tick shows no speed (LastSendBytes = 0).
  virtual void transferEnded() = 0;
};

// What the main window's one-second tick shows of a running transfer, on the upload panel's
// right-hand column.
class TransferDisplay {
 public:
  virtual ~TransferDisplay() = default;
  virtual void SetProgressBarVal(double pbv) = 0;
  virtual void setLoadText(const QString& text) = 0;      // load_txt
  virtual void setSpeedText(const QString& text) = 0;     // txt_upload_xx
  virtual void setFileNameText(const QString& text) = 0;  // txt_upload_filename
  virtual void setFileSizeText(const QString& text) = 0;  // txt_upload_filesize
};

// What the mini status bar needs from the main window it stands in for.
class MiniBarHost {
 public:
  virtual ~MiniBarHost() = default;
  virtual MessionGO* runner() = 0;
  virtual bool mainWindowVisible() const = 0;
  // Brings the main window back (the bar's restore icon).
  virtual void restoreMainWindow() = 0;
  // The screen the main window was on, where the bar opens; none: the bar's own.
  virtual QScreen* mainWindowScreen() const { return nullptr; }
};
