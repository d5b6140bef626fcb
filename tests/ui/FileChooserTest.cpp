// The upload panel's open-file dialog as the user sees it, and the window-manager hints of the
// modal windows of the upload (no minimise, no maximise).
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "client/ui/Description.h"
#include "client/ui/FileChooser.h"
#include "client/ui/frm_upload.h"
#include "tests/support/TestFolder.h"
#include "tests/ui/WhenModal.h"

namespace {

// The window's _MOTIF_WM_HINTS as xprop reads them: flags, functions, decorations.
QList<quint32> motifHints(QWidget* window) {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"),
              {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_MOTIF_WM_HINTS")});
  // If xprop is missing or takes longer than five seconds the list is empty, and the size check in
  // expectNoMinimiseNorMaximise reports it.
  if (!xprop.waitForFinished(5000)) return {};
  const QString line = QString::fromLatin1(xprop.readAllStandardOutput());
  QList<quint32> values;
  // Everything after the first '=' is split at commas, and base 0 lets toUInt read the 0x prefix:
  // "= 0x3, 0x2c" gives 3 and 44. A reply without '=' gives an empty list.
  for (const QString& part : line.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
    values << part.trimmed().toUInt(nullptr, 0);
  return values;
}

constexpr quint32 kFuncMinimize = 1u << 3, kFuncMaximize = 1u << 4;
constexpr quint32 kDecorMinimize = 1u << 5, kDecorMaximize = 1u << 6;

// A window manager may offer neither minimising nor maximising the window.
void expectNoMinimiseNorMaximise(QWidget* window) {
  const QList<quint32> hints = motifHints(window);
  ASSERT_GE(hints.size(), 3) << "no motif hints";
  EXPECT_TRUE(hints[0] & 1u) << "functions are given";
  // Either bit fails the check: functions of 0x2c masked with 0x18 leave 0x08, the minimise bit.
  EXPECT_EQ(hints[1] & (kFuncMinimize | kFuncMaximize), 0u);
  EXPECT_EQ(hints[2] & (kDecorMinimize | kDecorMaximize), 0u);
}

TEST(FileChooser, ChineseNoMinimiseTheLabelsOnceAndPicturesOfEitherCase) {
  TestFolder folder;
  // The extensions differ in case on purpose, and e.txt is the one file the picture filter has to
  // keep out.
  for (const char* name : {"a.JPG", "b.jpg", "c.Gif", "d.bmp", "e.txt"}) folder.write(QLatin1String(name), "x");
  QStringList offered;
  QStringList labels;
  QString lookIn;
  QString fileName;
  // Set up before openFile, which returns only once the dialog is closed; the checks on the dialog
  // therefore run inside that call and leave their findings in the locals above.
  whenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_TRUE(dialog) << modal->metaObject()->className();
    expectNoMinimiseNorMaximise(dialog);
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_TRUE(types);
    for (int i = 0; i < types->count(); ++i) labels << types->itemText(i);
    lookIn = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
    fileName = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text();
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_TRUE(model);
    // The spy has to listen before setDirectory, or a quick load could be over before anyone
    // counts it.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog->setDirectory(folder.path());
    QListView* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_TRUE(list);
    // The whole folder is read once the model says so.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // The dialog's starting directory may report as loaded too, so only a signal carrying
          // the test folder's path ends the wait.
          for (const QList<QVariant>& call : loaded)
            if (QDir(call.value(0).toString()) == QDir(folder.path())) return true;
          return false;
        },
        5000));
    // Rows are read through the view's own model and root index, so they are the entries the list
    // offers after filtering.
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
      offered << list->model()->index(row, 0, list->rootIndex()).data().toString();
    dialog->reject();
  });
  EXPECT_EQ(FileChooser::openFile(nullptr, frm_upload::kChooserTitle, frm_upload::kPictureFilter), QString());
  offered.sort();
  EXPECT_EQ(offered, (QStringList{QStringLiteral("a.JPG"), QStringLiteral("b.jpg"), QStringLiteral("c.Gif"),
                                  QStringLiteral("d.bmp")}));
  EXPECT_EQ(labels, QStringList{QStringLiteral("所有图片文件(*.gif,*.jpg,*.bmp)")});
  // Qt's own words, in Chinese.
  EXPECT_EQ(lookIn, QCoreApplication::translate("QFileDialog", "Look in:"));
  // Without a loaded translation translate() hands back its source text and the comparison above
  // would still hold; this one shows that the label really is translated.
  EXPECT_NE(lookIn, QStringLiteral("Look in:"));
  EXPECT_NE(fileName, QStringLiteral("File name:"));
  EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

TEST(FileChooser, TheAllFilesLabelShowsItsPatternOnce) {
  QStringList labels;
  whenModal([&](QWidget* modal) {
    auto* types = modal->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_TRUE(types);
    for (int i = 0; i < types->count(); ++i) labels << types->itemText(i);
    // Rejecting the dialog is what lets openFile return; its result doesn't matter here, only the
    // collected labels.
    static_cast<QDialog*>(modal)->reject();
  });
  FileChooser::openFile(nullptr, frm_upload::kChooserTitle, frm_upload::kFileFilter);
  EXPECT_EQ(labels, QStringList{QStringLiteral("所有文件(*.*)")});
}

TEST(DescriptionHints, TheHelperOffersNeitherMinimiseNorMaximise) {
  Description helper;
  helper.show();
  // xprop asks the window system about the window, so it has to be on screen before its hints are
  // read.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&helper));
  expectNoMinimiseNorMaximise(&helper);
}

}  // namespace
