#pragma once

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class MiniBarHost;
class QLabel;
class QScreen;
class QWindow;

// The mini status bar: a thin, borderless, always-on-top strip along the top edge of the screen
// that stands in for the main window while it is minimised. It shows the account's level and the
// way to the next one, or the upload's progress; about once a minute it refreshes the account and
// asks for unread messages and refused files, and grows a second row with a flashing icon when
// there are any. It is closed by its restore icon (and deleted then: a new bar starts afresh).
class MinFrame final : public QWidget {
  Q_OBJECT

 public:
  // The pictures, by index: the progress fill, the message, refused-file and restore icons, the
  // progress track, the notice row and its highlighted twin.
  enum Picture { Fill = 0, MessageIcon = 1, RefusedIcon = 2, RestoreIcon = 3, Track = 4, Row = 5, RowLit = 6 };
  static constexpr int kPictures = 7;
  // Idle ticks of Timer1 after which a tick refreshes.
  static constexpr qint16 kRefreshTicks = 50;

  // Places the bar and shows the level (the window's Load).
  explicit MinFrame(MiniBarHost& host, QWidget* parent = nullptr);

  // The progress fill's share of the track: below 0 or not a number is 0, above 1 is 1.
  void setpVal(double pVal);
  // The unread-messages and refused-files notices: the second row with the text; the icon flashes.
  void showMsg(const QString& Msg);
  void showbhts(const QString& Msg);

 signals:
  // A notice row came up (unread messages, refused files): the desktop may tell it too.
  void noticeShown(const QString& text);

 public:
  // Level and title, one second's experience added to the account, progress and level-up time.
  void ShowLevelInfo();
  // Starts moving the bar with the mouse from the pointer's place; when snap is true the drop snaps
  // it to the top edge and to a side edge it ends near.
  void DragBar(bool snap);

  // One tick of each timer (Timer1 every second, Timer2 every half second).
  void Timer1_Timer();
  void Timer2_Timer();

  QLabel* Content() const { return content_; }
  QLabel* Label1() const { return label1_; }
  QLabel* Label2() const { return label2_; }
  QWidget* MinImg(int index) const { return pictures_[index]; }
  qint16 TickCount() const { return TickCount_; }
  bool MsgFlash() const { return MsgFlash_; }
  bool BhFlash() const { return BhFlash_; }
  QTimer& Timer1() { return timer1_; }
  QTimer& Timer2() { return timer2_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Activate();
  void pictureClicked(int index);
  void noticeClicked();
  // Back to one row with the plain notice row.
  void closeNotice();
  void showNotice(const QString& text);
  void setHeightTwips(double twips);
  void dropped();
  // The screen under the bar's place (or the window's own when the place is on none).
  QScreen* placeScreen() const;
  // Back onto its screen's available area at the top edge, when that changed under the bar.
  void keepOnScreen();

  MiniBarHost& host_;
  QLabel* content_;
  QLabel* label1_;
  QLabel* label2_;
  QWidget* pictures_[kPictures] = {};
  QWidget* noticeRow_;  // holds the notice row's two pictures
  QTimer timer1_;
  QTimer timer2_;
  qint16 TickCount_ = 0;
  bool MsgFlash_ = false;
  bool BhFlash_ = false;
  bool ticking_ = false;  // a Timer1 tick that waits (a message box of the refresh) is not entered again
  bool dragging_ = false;
  bool snapOnDrop_ = false;
  QPoint grab_;  // the pointer's place in the bar while dragging
  // Where the bar belongs: set when it opens, at the top edge once activated, and by dragging.
  // Kept here rather than read back from the window, whose reported place can be stale.
  QPoint place_;
  QPointer<QWindow> native_;  // watched for the bar's exposure
  bool exposed_ = false;
  QImage skin_;
};
