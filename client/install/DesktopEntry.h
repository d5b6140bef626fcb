#pragma once

#include <QString>

// A launcher in the XDG Desktop Entry format, the shortcut of this desktop.
namespace DesktopEntry {

// The whole file: an Application entry named name that starts program without arguments from
// the working folder.
QByteArray launcher(const QString& name, const QString& program, const QString& workingFolder);

// A value of type string or localestring, with the format's escapes (\\, \n, \t, \r).
QString escapeString(const QString& value);

// The Exec value that runs program with no arguments, whatever characters its path holds:
// quoted, with the quoting's and the field codes' escapes, then escaped as a string value.
QString execValue(const QString& program);

}  // namespace DesktopEntry
