#pragma once

#include <QString>

// The elements of the description editor page (editor/, installed as cache/ubb.mht) that the
// windows reach into. The names are the page's own and change only with it.
namespace EditorPage {

// The text area whose value always holds the description as UBB code.
inline const QString kTextArea = QStringLiteral("posteditor_textarea");
// The switch that shows the code; clicked before the text area is read or cleared.
inline const QString kCodeModeSwitch = QStringLiteral("bbcodemode");

}  // namespace EditorPage
