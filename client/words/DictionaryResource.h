#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The title dictionaries as the program carries them: code page 936 text that starts with CR LF,
// one title per line, lines ended by CR LF, then a last line holding a decimal number (the count
// of titles) without CR LF, and NUL bytes up to a multiple of 8 bytes.
namespace DictionaryResource {

// ":/res/TEXT/<number>"
QString resourcePath(int number);
// The bytes of program resource number (type "TEXT"); empty when there is none.
QByteArray read(int number);

// The resource bytes for a list of titles (each written as it is), with lastLine after them.
QByteArray build(const QStringList& titles, const QString& lastLine);

// Every line of the decoded text that has CR LF both before and after it, in order, repeats
// kept: exactly the texts t for which the text contains CR LF, t, CR LF. Views into text.
QList<QStringView> titleLines(QStringView text);
// The text after the last CR LF (the whole text without one), without its trailing NULs.
QString lastLine(QStringView text);

}  // namespace DictionaryResource
