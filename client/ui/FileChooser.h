#pragma once

#include <QString>

class QWidget;

// The system open-file dialog of the upload panel: Qt's own dialog in Chinese, modal over its
// owner without minimise or maximise buttons, its filter labels shown once, patterns matched
// whatever the letter case of the names.
namespace FileChooser {

// The chosen file, or "" when cancelled. filter: "label (patterns)".
QString openFile(QWidget* owner, const QString& title, const QString& filter);

// Qt's Chinese texts for its own dialogs and buttons; once per process.
void installQtTranslations();

}  // namespace FileChooser
