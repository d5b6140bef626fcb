#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "update/UpdateLimits.h"

class QLabel;
class SelfColouringLink;
class Updater;

// The updater's one window: the status line, the progress track and fill, the cancel and the
// site links. It ends (Ended) when the update is done, refused or cancelled, or when closed.
// An update that ends without replacing the client says why in a message box; once it is
// closed the old client is started again, so the user is not left with nothing running.
class Form1 : public QWidget {
  Q_OBJECT

 public:
  // The caption of the updater's message boxes.
  static const QString kTitle;

  explicit Form1(const QString& folder, const UpdateLimits& limits = UpdateLimits(), QWidget* parent = nullptr);
  ~Form1() override;

  // Checks the command line, shows the window and starts the download; a blank command line or
  // an unusable address gets the "错误的参数" message instead.
  void load(const QStringList& arguments);

  // pVal: the fraction done; below 0 or not a number counts as 0, above 1 as 1.
  void setpVal(double pVal);
  int fillWidth() const { return fillWidth_; }

  // "正在下载45.68% 45/100 kb...." for 45 678 of 100 000 bytes.
  static QString progressText(qint64 received, qint64 total);

 signals:
  void Ended();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void showProgress(qint64 received, qint64 total);
  void showError(const QString& text);
  void sayFailed(const QString& text);
  void cancel();
  void openSite();
  void end();

  QString folder_;
  QString siteRoot_;
  UpdateLimits limits_;
  QLabel* Label1_;
  SelfColouringLink* cancelLink_;
  SelfColouringLink* siteLink_;
  Updater* updater_ = nullptr;  // a child, made once the address checks out
  int fillWidth_ = 0;
  bool ended_ = false;
};
