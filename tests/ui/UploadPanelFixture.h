#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QJsonArray>
#include <QLabel>
#include <QRandomGenerator>
#include <QListWidget>
#include <QTest>

#include "client/install/Module1.h"
#include "client/tasks/MessionGO.h"
#include "client/tasks/MessionStore.h"
#include "client/ui/MenuSelect.h"
#include "client/ui/frm_upload.h"
#include "client/ui/skin/Fonts.h"
#include "client/ui/web/WebView.h"
#include "tests/tasks/TasksFixture.h"
#include "tests/ui/UploadTestHost.h"
#include "tests/ui/WhenModal.h"

inline constexpr int kEditorPage = 109;  // the program's resource of the editor page
inline const QString kDone = QStringLiteral("结束了一个任务，刷新列表....");
inline const QString kFileViewNotice =
    QStringLiteral("已存在的文件，您可以继续上传，但是文件被下载时您将不会获得任何金币。\r\n");

// The labels a menu shows, in slot order (hidden slotCount left out).
inline QStringList shownItems(MenuSelect* menu) {
  QStringList texts;
  for (int i = 1; menu->item(i); ++i) {
    if (!menu->item(i)->isHidden()) texts << menu->item(i)->text();
  }
  return texts;
}

// Clicks the item with that text (the close item for "关闭") of the menu that opens next, then
// runs then (for the menu after it).
inline void chooseInMenu(const QString& text, std::function<void(MenuSelect*)> look = {},
                         std::function<void()> then = {}) {
  whenModal([=](QWidget* modal) {
    auto* menu = dynamic_cast<MenuSelect*>(modal);
    ASSERT_TRUE(menu) << "not a menu: " << modal->metaObject()->className();
    if (look) look(menu);
    if (then) then();
    for (int i = 0; menu->item(i); ++i) {
      if (menu->item(i)->text() == text && !menu->item(i)->isHidden()) {
        QTest::mouseClick(menu->item(i), Qt::LeftButton);
        return;
      }
    }
    ADD_FAILURE() << "no item " << text.toStdString() << " in " << shownItems(menu).join(u',').toStdString();
    menu->reject();
  });
}

// The upload panel in its stand-in main window, logged in to the dev service with plenty of
// space, the editor page loaded, the file dialog and the description helper scripted.
class UploadPanelTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    if (HasFatalFailure()) return;
    Fonts::installSubstitutions();
    TasksKit::registerDigestServer();
    ASSERT_FALSE(Module1::SaveResFile(kEditorPage, QStringLiteral("cache/ubb.mht")).isEmpty());
    ASSERT_TRUE(MessionStore().ensureExists());
    folder->write(QStringLiteral("sound/ok.wav"), "RIFF");
    folder->write(QStringLiteral("sound/security.wav"), "RIFF");
    makeAccount({{QStringLiteral("SpaceSize"), QStringLiteral("1073741824")}});
    ASSERT_TRUE(logIn());
    host = std::make_unique<UploadTestHost>();
    host->runner()->setRetryDelays(50, 200);
    QObject::connect(host->runner(), &MessionGO::StutesChange, [this](const QString& t) { statuses << t; });
    panel().setFileChooser([this](QWidget*, const QString& title, const QString& filter) {
      chooserCalls << title + QLatin1Char('|') + filter;
      return nextPath;
    });
    panel().setDescriptionHelper([this](const QString& key, int type) {
      helperCalls << key + QLatin1Char('/') + QString::number(type);
      if (!helperText.isEmpty()) editorArea().setInnerText(helperText);
    });
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    ASSERT_TRUE(host->openUploadFace());
    ASSERT_FALSE(editorArea().isNull()) << "the editor page did not load";
  }
  void TearDown() override {
    host.reset();
    ServiceTest::TearDown();
  }

  frm_upload& panel() { return host->panel(); }
  // A file of its own: the dev service outlives the test and knows every tag sent to it.
  QString makeFile(const QString& name, qint64 size) const {
    return TasksTest::makeFile(name, size, QRandomGenerator::global()->generate());
  }
  WebElement editorArea() { return host->web()->Document().getElementById(QStringLiteral("posteditor_textarea")); }

  // Picks path through the file dialog.
  void pick(const QString& path) {
    nextPath = path;
    panel().Image1_Click();
  }
  // Picks a new file and chooses 音乐 / 流行 for it.
  void prepare(const QString& path) {
    pick(path);
    ASSERT_TRUE(panel().PropertyEnabled()) << ui->notices.join(u'|').toStdString();
    chooseInMenu(QStringLiteral("音乐"), {}, [] { chooseInMenu(QStringLiteral("流行")); });
    panel().Image3_Click();
    ASSERT_EQ(panel().PreparedTask()->mTypeID(), 101);
  }
  QStringList listLines() const {
    QStringList lines;
    for (int i = 0; i < host->panel().List1()->count(); ++i) lines << host->panel().List1()->item(i)->text();
    return lines;
  }
  QJsonArray registered() const { return TasksKit::uploadState(user)[QStringLiteral("files")].toArray(); }

  std::unique_ptr<UploadTestHost> host;
  QString nextPath;
  QStringList chooserCalls;
  QStringList helperCalls;
  QString helperText;
  QStringList statuses;
};
