#pragma once

#include <QString>
#include <QStringList>

#include "client/install/InstallReport.h"

// The user agreement that starts the client: its text, the acceptance count "RunningCount" in
// section "Main" of the per-user settings store, and the work of accepting and refusing that
// both the agreement window and veltroctl install run.
namespace Agreement {

// The agreement as one resource text, shared by the agreement picture and veltroctl.
struct Content {
  QString title;             // the service's name
  QString slogan;            // file sharing and storage
  QStringList welcome;       // the welcome and the request to read the terms
  QStringList rules;         // the framed list
  QStringList consequences;  // account deletion, reports, rights of uploads
  QString acceptLabel;       // the left drawn button
  QString refuseLabel;       // the right drawn button
};

// The resource text as written (UTF-8 lines: the title, the slogan, paragraphs, "* " rules and
// the two "[...]" button labels).
QString text();
Content content();

// The stored count read as a number ("-3" and "1.5" are counts too, and not 0); 0 (the
// agreement is due) when it is missing or is not a number.
double runningCount();

// The count as text, as it is stored: "7", "-2", "2.5".
QString countText(double count);

// Acceptance without the window: countReadAtStart + 1 stored, the digest server copied into
// system32 and its registration started (not waited for), then the first-run files and
// shortcuts. Yields to the event queue between steps so a window can repaint.
InstallReport accept(double countReadAtStart);
// The same with the count stored now (a start and its acceptance in one step).
InstallReport accept();

// Refusal: the count goes back to "0". The caller ends the program.
bool refuse();

}  // namespace Agreement
