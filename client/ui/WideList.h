#pragma once

#include <QList>
#include <QWidget>

class WideListLabel;

// A list of large multi-line entries, one under the other: each entry is a grey rectangle with
// its text on it, the one under the mouse a shade darker. The list grows to hold its entries;
// whoever shows it scrolls it by moving it inside a smaller viewport.
class WideList final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 3900;  // twips
  static constexpr int kPitch = 1170;  // from one entry to the next
  static constexpr int kMargin = 75;

  explicit WideList(QWidget* parent = nullptr);

  // The list's height in twips for `entries` entries.
  static int heightFor(int entries) { return kPitch * entries + kMargin; }

  void Add(const QString& text);
  void Clear();

  int count() const { return int(labels_.size()); }
  // The entry under the mouse, from 1; 0 for none.
  int hovered() const { return hovered_; }
  // Entry `index` (from 1): its text's label and its rectangle in the list's pixels.
  QWidget* label(int index) const;
  QString text(int index) const;
  QRect rectangle(int index) const;
  QColor fill(int index) const;

 signals:
  void Click(qint16 Index);
  void DblClick(qint16 Index);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class WideListLabel;
  void pointed(int index);

  QList<WideListLabel*> labels_;
  int hovered_ = 0;
};
