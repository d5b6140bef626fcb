/*
 * Gives Qt's accessibility layer an interface for each kind of skin control it recognises. Qt
 * calls factory() with a class name and the object; factory() picks a role and a function that
 * finds the name, and ControlInterface answers from these. describe() overrides the choice for one
 * control through a dynamic property, which factory() checks before the class name.
 */
#include "client/ui/SkinAccessibility.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QMetaObject>
#include <QWidget>

#include "client/ui/Button.h"
#include "client/ui/MenuSelect.h"

namespace SkinAccessibility {

namespace {

constexpr const char* kRoleProperty = "veltroAccessibleRole";

// A skinned control: its role, its name, and "press" for those that are pressed.
class ControlInterface final : public QAccessibleWidget {
 public:
  ControlInterface(QWidget* widget, QAccessible::Role role, QString (*name)(const QWidget*))
      : QAccessibleWidget(widget, role), name_(name) {
    if (pressable()) addControllingSignal(QStringLiteral("Click()"));
  }

  // An explicit accessibleName() wins over the name function; text kinds other than the name are
  // left to Qt.
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
      if (name_) return name_(widget());
    }
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (role() == QAccessible::CheckBox) {
      // The check mark comes from a dynamic property that has to be kept in step with the picture
      // shown. While it is unset it reads as false, so the box counts as unchecked.
      s.checkable = true;
      s.checked = widget()->property("veltroAccessibleChecked").toBool();
    }
    return s;
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (pressable()) names.prepend(pressAction());
    return names;
  }

  void doAction(const QString& action) override {
    if (action == pressAction() && pressable() && widget()->isEnabled()) {
      // The control's own click signal, as a click with the mouse gives it.
      const char* signal = widget()->metaObject()->indexOfSignal("Clicked()") >= 0 ? "Clicked" : "Click";
      QMetaObject::invokeMethod(widget(), signal);
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  // Both the role and a click signal are required. A MouseReportingPicture has Click() but is a
  // Graphic by default, so it offers no press; described as a CheckBox, the same class does.
  bool pressable() const {
    const QAccessible::Role r = role();
    return (r == QAccessible::PushButton || r == QAccessible::CheckBox || r == QAccessible::Link) &&
           (widget()->metaObject()->indexOfSignal("Click()") >= 0 ||
            widget()->metaObject()->indexOfSignal("Clicked()") >= 0);
  }

  QString (*name_)(const QWidget*);
};

// The cast is unchecked and holds only because factory() pairs this function with the key
// "Button".
QString buttonCaption(const QWidget* w) { return spokenCaption(static_cast<const Button*>(w)->Caption()); }
QString labelText(const QWidget* w) { return static_cast<const QLabel*>(w)->text(); }
QString tip(const QWidget* w) { return w->toolTip(); }

// Qt tries the object's own class name first and then its base classes, so a subclass of Button is
// still matched by "Button". Returning null lets Qt go on to its other factories and base classes.
// Qt takes ownership of the interface returned.
QAccessibleInterface* factory(const QString& key, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  // A role given to this very control wins over its class.
  const QVariant given = widget->property(kRoleProperty);
  if (given.isValid()) return new ControlInterface(widget, QAccessible::Role(given.toInt()), &tip);
  if (key == QLatin1String("Button")) return new ControlInterface(widget, QAccessible::PushButton, &buttonCaption);
  if (key == QLatin1String("HoverPictureButton")) return new ControlInterface(widget, QAccessible::PushButton, &tip);
  if (key == QLatin1String("MouseReportingPicture")) return new ControlInterface(widget, QAccessible::Graphic, &tip);
  if (key == QLatin1String("MouseReportingLink")) return new ControlInterface(widget, QAccessible::Link, &labelText);
  if (key == QLatin1String("WideList")) return new ControlInterface(widget, QAccessible::List, &tip);
  if (key == QLatin1String("VScroll")) return new ControlInterface(widget, QAccessible::ScrollBar, &tip);
  // A cast finds the menu whatever class name the key holds.
  if (dynamic_cast<MenuSelect*>(widget)) return new ControlInterface(widget, QAccessible::PopupMenu, &tip);
  // The list's entries are plain widgets of the list.
  if (key == QLatin1String("QWidget") && widget->parentWidget() && widget->parentWidget()->inherits("WideList")) {
    return new ControlInterface(widget, QAccessible::ListItem, &tip);
  }
  return nullptr;
}

}  // namespace

// An "&" is dropped and the character after it copied unexamined, so "&Save && Exit" gives "Save &
// Exit". An "&" at the very end has nothing to mark and stays.
QString spokenCaption(const QString& caption) {
  QString spoken;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    spoken += caption[i];
  }
  return spoken;
}

void install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(&factory);
}

// Call this before assistive technology first asks about the control: Qt caches the interface it
// gets, and a role set later would not change it.
void describe(QWidget* control, QAccessible::Role role, const QString& name) {
  control->setProperty(kRoleProperty, int(role));
  control->setAccessibleName(name);
}

}  // namespace SkinAccessibility
