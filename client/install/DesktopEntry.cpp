#include "client/install/DesktopEntry.h"

namespace DesktopEntry {

QString escapeString(const QString& value) {
  QString escaped;
  escaped.reserve(value.size());
  for (const QChar c : value) {
    switch (c.unicode()) {
      case '\\': escaped += QLatin1String("\\\\"); break;
      case '\n': escaped += QLatin1String("\\n"); break;
      case '\t': escaped += QLatin1String("\\t"); break;
      case '\r': escaped += QLatin1String("\\r"); break;
      default: escaped += c;
    }
  }
  return escaped;
}

QString execValue(const QString& program) {
  // Always quoted: inside the quotes only these four need a backslash.
  QString quoted = QStringLiteral("\"");
  for (const QChar c : program) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    if (c == u'%') quoted += u'%';  // a literal percent sign, not a field code
    quoted += c;
  }
  quoted += u'"';
  return escapeString(quoted);
}

QByteArray launcher(const QString& name, const QString& program, const QString& workingFolder) {
  QString text;
  text += QStringLiteral("[Desktop Entry]\n");
  text += QStringLiteral("Type=Application\n");
  text += QStringLiteral("Version=1.0\n");
  text += QStringLiteral("Name=") + escapeString(name) + u'\n';
  // %F: the file manager's "open with" hands its files to the client.
  text += QStringLiteral("Exec=") + execValue(program) + QStringLiteral(" %F\n");
  // The window client names its windows and its icon after this (AppIdentity).
  text += QStringLiteral("Icon=") + QLatin1String(kIconName) + u'\n';
  text += QStringLiteral("StartupWMClass=") + QLatin1String(kWindowClass) + u'\n';
  text += QStringLiteral("Path=") + escapeString(workingFolder) + u'\n';
  text += QStringLiteral("Terminal=false\n");
  text += QStringLiteral("Categories=Network;FileTransfer;\n");
  return text.toUtf8();
}

}  // namespace DesktopEntry
