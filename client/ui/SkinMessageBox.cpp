/*
 * Shows a message with an optional icon and a set of buttons, and returns the button chosen.
 * answersOf() fixes the buttons and their order, the constructor builds one push button for each,
 * and a click stores its answer in answer_ before closing. Escape and closing the window go
 * through reject(), which uses escapeAnswer_ instead. run() reads answer_ and not the dialog's
 * result code.
 */
#include "client/ui/SkinMessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/ui/PopupArt.h"

namespace {

constexpr int kIconSize = 32;
constexpr int kTextWidth = 340;

// An empty path means no icon, and the constructor then adds no icon label.
QString iconPicture(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Critical: return QStringLiteral(":/skin/Dialogs/critical.svg");
    case MsgIcon::Question: return QStringLiteral(":/skin/Dialogs/question.svg");
    case MsgIcon::Exclamation: return QStringLiteral(":/skin/Dialogs/exclamation.svg");
    case MsgIcon::Information: return QStringLiteral(":/skin/Dialogs/information.svg");
    case MsgIcon::None: break;
  }
  return {};
}

}  // namespace

// The order matters: the first answer becomes the default button, takes the focus and is the
// initial answer_. The list must not be empty, since the constructor calls front() on it.
QList<MsgAnswer> SkinMessageBox::answersOf(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::Ok: return {MsgAnswer::Ok};
    case MsgButtons::OkCancel: return {MsgAnswer::Ok, MsgAnswer::Cancel};
    case MsgButtons::AbortRetryIgnore: return {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore};
    case MsgButtons::YesNoCancel: return {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel};
    case MsgButtons::YesNo: return {MsgAnswer::Yes, MsgAnswer::No};
    case MsgButtons::RetryCancel: return {MsgAnswer::Retry, MsgAnswer::Cancel};
  }
  return {MsgAnswer::Ok};
}

// The letter after "&" is the button's Alt shortcut, as Alt+Y for Yes.
QString SkinMessageBox::caption(MsgAnswer answer) {
  switch (answer) {
    case MsgAnswer::Ok: return QStringLiteral("确定");
    case MsgAnswer::Cancel: return QStringLiteral("取消");
    case MsgAnswer::Abort: return QStringLiteral("中止(&A)");
    case MsgAnswer::Retry: return QStringLiteral("重试(&R)");
    case MsgAnswer::Ignore: return QStringLiteral("忽略(&I)");
    case MsgAnswer::Yes: return QStringLiteral("是(&Y)");
    case MsgAnswer::No: return QStringLiteral("否(&N)");
  }
  return {};
}

SkinMessageBox::SkinMessageBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                               QWidget* owner)
    : SkinDialog(title, owner), answers_(answersOf(buttons)) {
  answer_ = answers_.front();
  // Escape means Cancel where there is one, and the sole button where there is just one. YesNo and
  // AbortRetryIgnore leave escapeAnswer_ unset.
  if (answers_.contains(MsgAnswer::Cancel)) {
    escapeAnswer_ = MsgAnswer::Cancel;
  } else if (answers_.size() == 1) {
    escapeAnswer_ = answers_.front();
  }

  auto* row = new QHBoxLayout;
  row->setSpacing(14);
  const QString picture = iconPicture(icon);
  if (!picture.isEmpty()) {
    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("icon"));
    // The icon is rendered at the screen's ratio but keeps its logical size: at ratio 2 the pixmap
    // is 64x64 and still fills the 32x32 label.
    iconLabel->setPixmap(
        QPixmap::fromImage(PopupArt::render(picture, QSize(kIconSize, kIconSize), devicePixelRatioF())));
    iconLabel->setFixedSize(kIconSize, kIconSize);
    row->addWidget(iconLabel, 0, Qt::AlignTop);
  }
  auto* message = new QLabel(this);
  message->setObjectName(QStringLiteral("message"));
  // Texts from the service are shown as they are, never read as markup.
  message->setTextFormat(Qt::PlainText);
  message->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
  message->setFont(QFont(QStringLiteral("宋体"), 9));
  message->setWordWrap(true);
  message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The font has to be set before this measurement. A text 100 pixels wide gets a minimum of 108;
  // one of 600 is held to 340 and wraps. Without a minimum, a word-wrapped label could be laid out
  // narrower than a short text needs.
  message->setMinimumWidth(qMin(kTextWidth, message->fontMetrics().horizontalAdvance(message->text()) + 8));
  message->setMaximumWidth(kTextWidth);
  // A single line is centred against the icon's height.
  message->setMinimumHeight(kIconSize);
  message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  row->addWidget(message, 1);
  body()->addLayout(row);

  auto* buttonRow = new QHBoxLayout;
  buttonRow->setSpacing(8);
  buttonRow->addStretch(1);
  for (MsgAnswer answer : answers_) {
    auto* push = new QPushButton(caption(answer), this);
    push->setFont(QFont(QStringLiteral("宋体"), 9));
    push->setAutoDefault(true);
    // The answer is captured by value, as the loop variable is gone by the time of a click. Every
    // button, Cancel included, closes with Accepted, so the result code does not tell them apart.
    connect(push, &QPushButton::clicked, this, [this, answer] {
      answer_ = answer;
      done(QDialog::Accepted);
    });
    buttonRow->addWidget(push);
    // buttons_ stays parallel to answers_, which button() relies on to look up by index.
    buttons_.append(push);
  }
  buttonRow->addStretch(1);
  body()->addLayout(buttonRow);
  buttons_.front()->setDefault(true);
  buttons_.front()->setFocus();
  setMinimumWidth(240);
}

MsgAnswer SkinMessageBox::run() {
  exec();
  return answer_;
}

// Gives null for an answer this box does not offer.
QPushButton* SkinMessageBox::button(MsgAnswer answer) const {
  const auto at = answers_.indexOf(answer);
  return at < 0 ? nullptr : buttons_[at];
}

// QDialog calls this for Escape and for a close request. Returning early leaves the dialog open,
// so a YesNo box stays until a button is pressed.
void SkinMessageBox::reject() {
  if (!escapeAnswer_) return;  // a set without Cancel wants one of its buttons
  // The answer is stored before the base call, which ends exec() and lets run() read it.
  answer_ = *escapeAnswer_;
  QDialog::reject();
}
