#pragma once

#include <functional>

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class VScroll;
class WideList;

// The description helper: asks the service for ready-made descriptions of the file being
// prepared, lists them, shows the full text of the one clicked, and on a double click hands
// that text to the description editor and closes.
//
// Use: put the key into Label2(), set LType (a Titles::Kind: 1 music, 2 film, 3 software) and
// call Load_1(), which shows the window modally over its owner only when the service has
// suggestions.
//
// Where the text goes is the caller's: the upload panel sets a text target that writes the
// text as the innerText of the editor page's text area (EditorPage::kTextArea) in the main
// window's web view, and answers false when the page has no such element (the window then stays
// open and nothing is copied). Without a target a double click copies nothing.
class Description final : public QDialog {
 public:
  using TextTarget = std::function<bool(const QString& text)>;

  explicit Description(QWidget* owner = nullptr);

  qint32 LType = 0;

  QString Key() const { return key_; }
  void setKey(const QString& key) { key_ = key; }

  void setTextTarget(TextTarget target) { target_ = std::move(target); }

  // Fetch, fill and show; returns when the window closes (at once when nothing is shown).
  void Load_1();

  QLabel* Label1() const { return label1_; }
  QLabel* Label2() const { return label2_; }
  QWidget* Picture1() const { return picture1_; }
  WideList* WideList1() const { return wideList1_; }
  VScroll* VScroll1() const { return vScroll1_; }
  // The text of the chosen entry exactly as it is copied (CR LF line ends).
  QString Text1() const { return text1Value_; }
  QPlainTextEdit* Text1Box() const { return text1_; }
  // The full texts of the listed entries, in list order.
  const QStringList& texts() const { return texts_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showText(const QString& text);
  void entryClicked(qint16 index);
  void entryDoubleClicked(qint16 index);
  void centreOnOwner();
  void keepOuterSize();

  QString key_;
  QStringList texts_;
  QString text1Value_;
  TextTarget target_;
  QLabel* label1_;
  QLabel* label2_;
  QWidget* picture1_;
  WideList* wideList1_;
  VScroll* vScroll1_;
  QPlainTextEdit* text1_;
};
