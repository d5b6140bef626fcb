#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QLabel;
class QWidget;
class SkinImage;

// The status banner at the top of the main window: the picture Image8 with the icon Image9 and
// the line Label1 slides down with a message, stays three Timer2 ticks and slides up again. A
// new message during the stay replaces the text and starts the stay anew.
class StatusBanner : public QObject {
  Q_OBJECT
 public:
  // Where the banner comes to rest (twips): Image8's top is -kRestDepth.
  static constexpr int kRestDepth = 200;
  static constexpr int kStepTwips = 10;
  static constexpr int kHoldTicks = 3;

  explicit StatusBanner(QWidget* window);

  // Hidden at once, with no text.
  void Info_Face();
  void showMsg(const QString& msg);
  // One Timer2 tick (every second while a message stays).
  void Timer2_Timer();

  QString text() const;
  int imageTop() const { return imageTop_; }  // Image8's top in twips
  int holdCount() const { return hold_; }
  bool holding() const { return timer_.isActive(); }
  // How many moves the last slide made.
  int lastSlideSteps() const { return lastSteps_; }

  SkinImage* image() const { return image8_; }
  // Puts the banner's pictures and label above the window's other children.
  void raise();

 private:
  void place(int imageTop);
  void slideDown();
  void slideUp();

  SkinImage* image8_;
  SkinImage* image9_;
  QLabel* label1_;
  QTimer timer_;
  int imageTop_ = 0;
  int hold_ = 0;
  int lastSteps_ = 0;
  bool slidingDown_ = false;
  bool slidingUp_ = false;
  bool upInterrupted_ = false;
};
