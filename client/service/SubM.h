#pragma once

#include <QString>

#include "platform/GetPathPart.h"

// Requests to the service and the reply message format: a type keyword, then " name=value"
// fields whose characters outside [A-Za-z0-9] travel as "$code$" escapes. The requests are in
// one family file per group of pages beside this one. Three parts of SubM live lower or higher
// for their layer: GetPathPart in platform/ (the updater and the setup launcher link it without
// the client), the file tag in client/digest/ (below the service) and getLevelExp with the
// experience model in client/session/.
namespace SubM {

// One GET with the no-cache and Referer headers; the body on status 200, otherwise "".
// Never raises, never logs; bounded by the session's time limits.
QString getHttpText(const QString& url);

// The reply's type keyword in upper case, or "".
QString getMsgType(const QString& reply);

// The decoded value of field name (last occurrence wins, name without regard to case), or "".
QString getMsgValue(const QString& reply, const QString& name);
// A raw value with its "$code$" escapes decoded, in one pass.
QString decodeEscapes(QStringView value);

// Percent-encodes "%", GBK double-byte characters (as two %HH) and the characters that would
// change a query: LF CR + # space / \ ' & =.
QString UrlEncode(const QString& value);

// Text before / after the first sep (case-sensitive); "" when sep does not occur.
QString LeftOfStr(const QString& text, const QString& sep);
QString RightOfStr(const QString& text, const QString& sep);

// A byte count as text with B, KB, MB or GB; digits decimals above 1 KB, "," grouping.
QString FormatSize(double value, qint16 digits);
QString FormatSize(const QString& value, qint16 digits);

// The leading decimal number of a text: spaces, a sign, digits, one point, an exponent; 0
// without one. Every reader of a number the service writes into text uses it.
double leadingNumber(const QString& text);

}  // namespace SubM
