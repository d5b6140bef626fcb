/*
 * Asks the user for one existing file and blocks until the dialog closes. openFile() installs Qt's
 * Chinese translators before it creates the dialog, so that the dialog's own texts come up
 * translated.
 */
#include "client/ui/FileChooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QTranslator>

namespace FileChooser {

void installQtTranslations() {
  static bool installed = false;
  // The translators are owned by the application object. Called before there is one, this leaves
  // the flag unset, so a later call still does the work.
  if (installed || !QCoreApplication::instance()) return;
  installed = true;
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* name : {"qtbase_zh_CN", "qt_zh_CN"}) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLatin1String(name), folder)) QCoreApplication::installTranslator(translator);
    else delete translator;
  }
}

QString openFile(QWidget* owner, const QString& title, const QString& filter) {
  installQtTranslations();
  QFileDialog dialog(owner, title, QString(), filter);
  // A modal window that could be minimised would take the main window with it, out of reach.
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // The platform's own dialog would follow neither Qt's translators nor the window flags set
  // above.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace FileChooser
