#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

// Files that reach the client from outside the upload panel's dialog: a drop on one of its
// windows, "veltro.exe FILE" (the file manager's "open with"), or a second start handing its
// file over. They all end in the upload panel, picked through the same checks as the dialog.
namespace FileHandoff {

// The files a command line names: the arguments that are existing regular files (or file://
// addresses of them), as absolute paths.
QStringList filesIn(const QStringList& commandLine);

// Whoever opens a file in the upload panel (the main window, once it is made); a file given
// before there is one waits for it.
void setReceiver(std::function<void(const QString& file)> receiver);
// Brings the client to the front when there is nothing to open (a second start without a file).
void setRaiser(std::function<void()> raiser);
// The first of files to the receiver (the panel takes one file); none: the client comes to the front.
void deliver(const QStringList& files);

// Lets window take a dropped file: one local file dragged over it is accepted, the drop
// delivered. The window's own drop handling, if any, is left alone for everything else.
void acceptDrops(QWidget* window);

}  // namespace FileHandoff
