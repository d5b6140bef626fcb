#include "client/ui/ClientStart.h"

#include <QLabel>
#include <QPointer>

#include "client/frontend/Frontend.h"
#include "client/state/Variable.h"
#include "client/ui/Description.h"
#include "client/ui/GuiFrontend.h"
#include "client/ui/MinFrame.h"
#include "client/ui/btn_loginout.h"
#include "client/ui/frm_upload.h"
#include "client/ui/web/WebDocument.h"
#include "client/ui/web/WebElement.h"
#include "client/ui/web/WebView.h"
#include "platform/sound/WavePlayer.h"

namespace ClientStart {
namespace {

// The description helper: suggestions for the key, the chosen text into the editor page.
void openDescriptionHelper(btn_loginout* window, const QString& key, int type) {
  Description helper(window);
  // Load_1 reads its key from Label2, as the window's callers hand it over.
  helper.Label2()->setText(key);
  helper.LType = type;
  helper.setTextTarget([window](const QString& text) {
    const WebElement area = window->web()->Document().getElementById(QStringLiteral("posteditor_textarea"));
    if (area.isNull()) return false;
    area.setInnerText(text);
    return true;
  });
  helper.Load_1();
}

}  // namespace

QWidget* openMainWindow(bool minimised) {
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
  panel->setDescriptionHelper([window](const QString& key, int type) { openDescriptionHelper(window, key, type); });
  window->setUploadPanel(panel, panel, [panel] { panel->UpLoad_Face(); });
  window->setTaskListRefresh([panel] { panel->RefreshMession(); });

  // The bar stands in for the minimised window while logged in; it goes when the window comes back.
  auto bar = std::make_shared<QPointer<MinFrame>>();
  window->setMinimisedHandler([window, bar] {
    window->hide();
    if (bar->isNull()) *bar = new MinFrame(*window);
    (*bar)->show();
  });

  if (window->Form_Load(minimised, false) != btn_loginout::Start::Shown) {
    delete window;
    return nullptr;
  }
  return window;
}

}  // namespace ClientStart
