/*
 * Builds a row of five buttons that open popup windows and write the outcome to the gallery's
 * status line. Each click handler makes its call, waits for it to return and then passes the
 * result to Gallery::report() with its own button, which is how the right gallery is found. The
 * message and input boxes go through frontend(), so they take the same path as the client's own.
 */
#include "client/ui/GalleryPopups.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include "client/frontend/Frontend.h"
#include "client/ui/Button.h"
#include "client/ui/Gallery.h"
#include "client/ui/MenuSelect.h"
#include "client/ui/skin/Palette.h"
#include "client/ui/skin/VbColor.h"
#include "client/ui/upload_msg.h"

namespace {

// Sets style 7 in scheme 2 with cream and black, the same look as the login buttons in the
// gallery's first section, but leaves the click unconnected for the caller.
Button* launcher(QWidget* parent, const QString& caption) {
  auto* b = new Button(parent);
  b->setButtonType(7);
  b->setColorScheme(2);
  b->setBackColor(VbColor::fromColor(Palette::kCream));
  b->setForeColor(0);
  b->setCaption(caption);
  b->setFixedSize(96, 25);
  return b;
}

void openMenu(Button* anchor) {
  const QStringList names = {QStringLiteral("音乐"), QStringLiteral("电影"), QStringLiteral("软件"),
                             QStringLiteral("游戏"), QStringLiteral("图片"), QStringLiteral("文档")};
  MenuSelect menu(anchor->window());
  // The count comes from the list, so adding a name above needs no second change here.
  menu.ItemCount = qint16(names.size());
  menu.R_OR_C_COUNT = 3;
  menu.placeBelow(anchor);
  menu.Load__();
  // Menu items are numbered from 1: names[0] becomes item 1 and names[5] item 6.
  for (int i = 0; i < names.size(); ++i) menu.setItem(names[i], i + 1);
  menu.exec();
  // The choice comes back in the global MenuChoice, not from exec(), so it is read at once, before
  // another menu can change it. An empty value is reported as no choice.
  Gallery::report(anchor, QStringLiteral("MenuChoice: ") +
                              (MenuChoice.toString().isEmpty() ? QStringLiteral("（未选择）") : MenuChoice.toString()));
}

// The switch has no default, so compilers that check enum switches can point out an answer added
// later; a value outside the enum falls through to an empty name.
QString answerName(MsgAnswer a) {
  switch (a) {
    case MsgAnswer::Ok: return QStringLiteral("确定");
    case MsgAnswer::Cancel: return QStringLiteral("取消");
    case MsgAnswer::Abort: return QStringLiteral("中止");
    case MsgAnswer::Retry: return QStringLiteral("重试");
    case MsgAnswer::Ignore: return QStringLiteral("忽略");
    case MsgAnswer::Yes: return QStringLiteral("是");
    case MsgAnswer::No: return QStringLiteral("否");
  }
  return {};
}

}  // namespace

QWidget* galleryPopupsSection(QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);

  Button* menu = launcher(row, QStringLiteral("选择菜单"));
  // The button is captured by value as a pointer and is also the connection's context, so the
  // handler goes when the button does.
  QObject::connect(menu, &Button::Click, menu, [menu] { openMenu(menu); });

  Button* notice = launcher(row, QStringLiteral("提示窗口"));
  QObject::connect(notice, &Button::Click, notice, [notice] {
    upload_msg::instance().showMsg(QStringLiteral("您选择的文件已经上传过了，可以直接在文件管理中找到它。"));
    Gallery::report(notice, QStringLiteral("提示窗口已关闭"));
  });

  Button* question = launcher(row, QStringLiteral("询问框"));
  QObject::connect(question, &Button::Click, question, [question] {
    const MsgAnswer a = frontend().messageBox(QStringLiteral("简介为空，确定要提交吗？"), kProgramTitle,
                                              MsgIcon::Question, MsgButtons::YesNo);
    Gallery::report(question, QStringLiteral("询问框：") + answerName(a));
  });

  Button* error = launcher(row, QStringLiteral("错误框"));
  QObject::connect(error, &Button::Click, error, [error] {
    const MsgAnswer a = frontend().messageBox(QStringLiteral("网络错误，请检查网络连接。"), kProgramTitle,
                                              MsgIcon::Critical, MsgButtons::Ok);
    Gallery::report(error, QStringLiteral("错误框：") + answerName(a));
  });

  Button* input = launcher(row, QStringLiteral("输入框"));
  QObject::connect(input, &Button::Click, input, [input] {
    const auto text = frontend().inputBox(QStringLiteral("请输入密码"), QStringLiteral("文件加锁"),
                                          QStringLiteral("www.veltro.example"));
    // Cancelling and confirming an empty text are different answers: the first gives no value and
    // is reported as cancelled, the second gives an empty string after the prefix.
    Gallery::report(input, text ? QStringLiteral("输入框：") + *text : QStringLiteral("输入框：取消"));
  });

  // The casts give the list one element type, QWidget*, and its order is the order of the buttons
  // on screen, from left to right.
  for (QWidget* w : {static_cast<QWidget*>(menu), static_cast<QWidget*>(notice), static_cast<QWidget*>(question),
                     static_cast<QWidget*>(error), static_cast<QWidget*>(input)}) {
    layout->addWidget(w);
  }
  layout->addStretch(1);
  return row;
}
