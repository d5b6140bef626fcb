#include "client/ui/GuiFrontend.h"

#include <QCoreApplication>

#include "client/session/LoginSequence.h"
#include "client/state/Variable.h"
#include "client/ui/BrowserLauncher.h"
#include "client/ui/SkinInputBox.h"
#include "client/ui/SkinMessageBox.h"
#include "client/ui/upload_msg.h"

namespace {

QString titleOr(const QString& title) { return title.isEmpty() ? kProgramTitle : title; }

}  // namespace

GuiFrontend::GuiFrontend(QWidget* owner) : owner_(owner) {}

MsgAnswer GuiFrontend::messageBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) {
  SkinMessageBox box(text, titleOr(title), icon, buttons, owner_);
  return box.run();
}

void GuiFrontend::notice(const QString& text) {
  // The request before a notice may have held back the window manager's close of the main
  // window. Taken in first, a close that ends the running login shows no notice over a window
  // that is gone (a window it would block could not be closed any more).
  QCoreApplication::processEvents();
  if (LoginSequence::ended()) return;
  upload_msg::instance().showMsg(text, 1);
}

std::optional<QString> GuiFrontend::inputBox(const QString& prompt, const QString& title, const QString& initial) {
  SkinInputBox box(prompt, titleOr(title), initial, owner_);
  return box.run();
}

void GuiFrontend::statusBanner(const QString& text) {
  if (banner_) banner_(text);
}

void GuiFrontend::openAddress(const QUrl& address) {
  const QString scheme = address.scheme().toLower();
  // Addresses come from the service's pages; only the web ones reach the browser.
  if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
      address.host().isEmpty()) {
    Variable::WriteLog(QStringLiteral("{GuiFrontend.openAddress} 拒绝打开的地址: ") + address.toString());
    return;
  }
  BrowserLauncher::open(address, [](const QString& text) {
    frontend().messageBox(text, kProgramTitle, MsgIcon::Exclamation, MsgButtons::Ok);
  });
}
