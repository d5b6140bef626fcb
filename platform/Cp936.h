#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Code page 936 (GBK), the narrow-character form of every file, socket and request the client
// touches. Conversion works on UTF-16 code units, as the client's text functions do: a unit that
// the code page cannot hold (including a lone surrogate) becomes "?".
namespace Cp936 {

QByteArray encode(QStringView text);
QString decode(QByteArrayView bytes);

// The bytes as UTF-8, or nothing when any byte or pair is not a character of the code page (the
// caller then takes the system's converter, which says where).
std::optional<QByteArray> toUtf8(QByteArrayView bytes);

// True when the character is written as a lead and a trail byte.
bool isDoubleByte(char16_t ch);

// The character's code as a signed 16-bit value: a single byte gives 0-255, a double-byte
// character lead * 256 + trail (negative, since every lead byte is 0x81 or above), and a
// character the code page cannot hold the code of "?" (63).
qint16 signedCode(char16_t ch);

}  // namespace Cp936
