#pragma once

#include <QString>

// Taking the download address apart. An address is "http://", a host of at least two
// dot-separated runs of word characters, an optional ":port", then "/" and a path.
namespace Module1 {

bool IsHttpUrl(const QString& url);
// The host without the port ("" when the address is not usable).
QString GetHostName(const QString& url);
// From the "/" after the host (and port) to the end ("" when the address is not usable).
QString GetUrlPath(const QString& url);
// The explicit port, else 80; 0 when the address is not usable or the port is out of range.
int GetUrlPort(const QString& url);

}  // namespace Module1
