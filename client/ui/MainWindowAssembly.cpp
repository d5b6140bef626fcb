#include "client/ui/MainWindowAssembly.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include "client/frontend/Frontend.h"
#include "client/install/EditorPage.h"
#include "client/state/Variable.h"
#include "client/ui/Description.h"
#include "client/ui/DesktopSession.h"
#include "client/ui/FileHandoff.h"
#include "client/ui/TrayPresence.h"
#include "client/ui/GuiFrontend.h"
#include "client/ui/MinFrame.h"
#include "client/ui/btn_loginout.h"
#include "client/ui/frm_upload.h"
#include "client/ui/skin/SkinPicture.h"
#include "client/ui/web/WebDocument.h"
#include "client/ui/web/WebElement.h"
#include "client/ui/web/WebView.h"
#include "client/words/TitleKind.h"
#include "platform/sound/WavePlayer.h"

namespace MainWindowAssembly {
namespace {

const QString kLoginFirstText = QStringLiteral("请先登录，再上传文件。");

// The description helper: suggestions for the key, the chosen text into the editor page.
void openDescriptionHelper(btn_loginout* window, const QString& key, Titles::Kind type) {
  Description helper(window);
  // Load_1 reads its key from Label2, as the window's callers hand it over.
  helper.Label2()->setText(key);
  helper.LType = type;
  helper.setTextTarget([window](const QString& text) {
    const WebElement area = window->web()->Document().getElementById(EditorPage::kTextArea);
    if (area.isNull()) return false;
    area.setInnerText(text);
    return true;
  });
  helper.Load_1();
}

// Files from a drop, "open with" or a second start open the upload panel with the file picked;
// a second start without one brings the window back to the front.
void connectFileHandoff(btn_loginout* window, frm_upload* panel, const std::shared_ptr<QPointer<MinFrame>>& bar) {
  const auto toFront = [window, bar] {
    if (!bar->isNull()) (*bar)->close();
    window->restoreMainWindow();
  };
  FileHandoff::setRaiser(toFront);
  FileHandoff::setReceiver([window, panel, toFront](const QString& file) {
    toFront();
    if (!window->IsLogin()) {
      frontend().messageBox(kLoginFirstText, kProgramTitle, MsgIcon::Information, MsgButtons::Ok);
      return;
    }
    panel->UpLoad_Face();
    panel->pickFile(file);
  });
  QObject::connect(window, &QObject::destroyed, [] {
    FileHandoff::setReceiver({});
    FileHandoff::setRaiser({});
  });
  FileHandoff::acceptDrops(window);
  FileHandoff::acceptDrops(panel);
}

}  // namespace

MainWindowResult openMainWindow(bool minimised) {
  // The window's pictures are drawn on another thread while the window waits for the web
  // engine's start (its view is made first).
  for (const char* folder : {":/skin/btn_loginout", ":/skin/frm_upload"})
    SkinPicture::drawAhead(QString::fromLatin1(folder), qApp->devicePixelRatio());
  Variable::setSoundPlayer(&WavePlayer::play);
  auto* window = new btn_loginout;
  window->setAttribute(Qt::WA_DeleteOnClose);
  if (auto* gui = dynamic_cast<GuiFrontend*>(&frontend())) {
    gui->setOwner(window);
    gui->setStatusBanner([window](const QString& text) { window->showMsg(text); });
    QObject::connect(window, &QObject::destroyed, [gui] {
      gui->setStatusBanner({});
      gui->setOwner(nullptr);
    });
  }

  auto* panel = new frm_upload(*window, window);
  panel->setDescriptionHelper(
      [window](const QString& key, Titles::Kind type) { openDescriptionHelper(window, key, type); });
  window->setUploadPanel(panel, panel, [panel] { panel->UpLoad_Face(); });
  window->setTaskListRefresh([panel] { panel->RefreshMession(); });

  // The bar stands in for the minimised window while logged in; it goes when the window comes back.
  auto bar = std::make_shared<QPointer<MinFrame>>();
  // Before the window's load, which may log in at once.
  auto tray = std::make_shared<QPointer<TrayPresence>>(new TrayPresence(*window, *panel));
  window->setMinimisedHandler([window, bar, tray] {
    window->hide();
    // Where windows cannot place themselves (a Wayland session without XWayland) the bar could
    // not keep to the top edge: the tray icon stands in for the window alone.
    if (!tray->isNull() && (*tray)->icon() && !DesktopSession::windowsPlaceThemselves()) return;
    if (bar->isNull()) {
      *bar = new MinFrame(*window);
      FileHandoff::acceptDrops(*bar);
      if (!tray->isNull()) QObject::connect(*bar, &MinFrame::noticeShown, *tray, &TrayPresence::barNotice);
    }
    (*bar)->show();
  });

  switch (window->Form_Load(minimised, false)) {
    case btn_loginout::Start::Shown: break;
    case btn_loginout::Start::Restarted: delete window; return MainWindowResult::handedOver();
    case btn_loginout::Start::SecondInstance: delete window; return {};
  }
  connectFileHandoff(window, panel, bar);
  return window;
}

}  // namespace MainWindowAssembly
