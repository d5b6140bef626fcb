#pragma once

#include <QString>

// A launcher in the XDG Desktop Entry format, the shortcut of this desktop.
namespace DesktopEntry {

// The icon's name in the icon theme and the class of the client's windows (also the package's
// desktop file name, "veltro.desktop").
inline constexpr char kIconName[] = "veltro";
inline constexpr char kWindowClass[] = "veltro";

// The whole file: an Application entry named name that starts program from the working folder,
// with the files the file manager opens it with.

QByteArray launcher(const QString& name, const QString& program, const QString& workingFolder);

// A value of type string or localestring, with the format's escapes (\\, \n, \t, \r).
QString escapeString(const QString& value);

// The Exec value that runs program with no arguments, whatever characters its path holds:
// quoted, with the quoting's and the field codes' escapes, then escaped as a string value.
QString execValue(const QString& program);

}  // namespace DesktopEntry
