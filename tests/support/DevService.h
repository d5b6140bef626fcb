#pragma once

#include <QString>

// The dev service that the ctest fixture started (scripts/devservice), read from its ready file.
namespace DevService {

// False (and the reason in reason) when the service is not running for this test run.
bool available(QString* reason = nullptr);
// "http://127.0.0.1:PORT/"
QString httpBase();
int httpPort();
int ftpPort();

// POSTs a JSON body to one of the service's /_dev/ control pages; returns the reply body.
QByteArray control(const QString& page, const QByteArray& json);

}  // namespace DevService

// Fails the current test at once when the dev service is not running: a test that needs it
// never passes quietly without it.
#define REQUIRE_DEVSERVICE()                                               \
  do {                                                                     \
    QString why_;                                                          \
    if (!DevService::available(&why_)) GTEST_FAIL() << why_.toStdString(); \
  } while (0)
