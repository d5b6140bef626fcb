#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QWidget>

class QLabel;

// The developer's view of the window toolkit: one window that shows every piece in the skin,
// section by section, each live (buttons press, launchers open their windows).
//
// A piece joins with one line in the list in Gallery.cpp, or at run time before a gallery is
// built: Gallery::addSection("弹出菜单 MenuSelect", &menuSelectDemo);
class Gallery : public QWidget {
  Q_OBJECT

 public:
  // Builds the section's content as a child of parent.
  using Builder = std::function<QWidget*(QWidget* parent)>;
  struct Section {
    QString title;
    Builder build;
  };

  static constexpr int kWidth = 960;
  static constexpr int kHeight = 720;

  explicit Gallery(QWidget* parent = nullptr);

  // Every section a new gallery shows, in order.
  static std::vector<Section>& sections();
  static void addSection(QString title, Builder build);

  // Shows what a piece did last (a click, a choice) on the gallery's status line; piece is any
  // widget inside a gallery.
  static void report(const QWidget* piece, const QString& text);

 signals:
  void reported(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* status_;
};
