#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "client/ui/BannerClock.h"

class MouseReportingPicture;
class QLabel;
class QWidget;

// The status banner at the top of the main window: the picture Image8 with the icon Image9 and
// the line Label1 slides down with a message, stays three Timer2 ticks and slides up again. A
// new message during the stay replaces the text and starts the stay anew; one that comes while
// the banner slides down rides along, and one during the slide up sends it down again from
// where it is.
class StatusBanner : public QObject {
  Q_OBJECT
 public:
  // Where the banner comes to rest (twips): Image8's top is -kRestDepth.
  static constexpr int kRestDepth = 200;
  static constexpr int kStepTwips = 10;
  static constexpr int kHoldTicks = 3;
  static constexpr int kHoldTickMs = 1000;
  // The pace of a slide that runs on the clock: 53 steps take about half a second.
  static constexpr int kStepMs = 10;

  enum class Slides {
    InTheCall,   // showMsg and Timer2_Timer return when their slide has ended
    OnTheClock,  // they return at once and the slide goes on, a step per kStepMs
  };

  explicit StatusBanner(QWidget* window, Slides slides = Slides::InTheCall,
                        std::shared_ptr<BannerClock> clock = BannerClock::eventLoop());
  ~StatusBanner() override;

  // Hidden at once, with no text.
  void Info_Face();
  void showMsg(const QString& msg);
  // One Timer2 tick (every second while a message stays).
  void Timer2_Timer();

  QString text() const;
  int imageTop() const { return imageTop_; }  // Image8's top in twips
  int holdCount() const { return hold_; }
  bool holding() const { return holdTimer_->isActive(); }
  bool sliding() const { return motion_ != Motion::None; }
  // How many moves the last slide made (so far, while it runs).
  int lastSlideSteps() const { return lastSteps_; }

  MouseReportingPicture* image() const { return image8_; }
  // Puts the banner's pictures and label above the window's other children.
  void raise();
  // How the slides that start from now on run.
  void setSlides(Slides slides) { slides_ = slides; }

 private:
  enum class Motion { None, Down, Up };

  void place(int imageTop);
  void startSlide(Motion motion);
  // One move of the running slide; the slide ends after its last move.
  void step();
  void finishInTheCall();

  MouseReportingPicture* image8_;
  MouseReportingPicture* image9_;
  QLabel* label1_;
  Slides slides_;
  std::shared_ptr<BannerClock> clock_;
  std::unique_ptr<BannerTimer> holdTimer_;  // Timer2
  std::unique_ptr<BannerTimer> stepTimer_;
  Motion motion_ = Motion::None;
  int depth_ = 0;  // the next move's depth (p)
  int imageTop_ = 0;
  int hold_ = 0;
  int lastSteps_ = 0;
};
