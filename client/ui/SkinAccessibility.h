#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

// Screen readers see the skin's own controls as what they are: the drawn push button, the
// picture buttons, the remember-password box, the links, the wide list with its entries, the
// scroll bar, the choice menu. Each gets a role and a name through one interface factory; the
// name is the control's accessibleName() when it has one, else its caption or text.
namespace SkinAccessibility {

// Installs the factory; call once the QApplication exists (main() and the window tests).
void install();

// Gives a control whose class says nothing of its part a role (and a name): a picture that is
// the remember-password box, say.
void describe(QWidget* control, QAccessible::Role role, const QString& name);

// The name a screen reader reads for a caption: "&" access marks removed, "&&" kept as "&".
QString spokenCaption(const QString& caption);

}  // namespace SkinAccessibility
