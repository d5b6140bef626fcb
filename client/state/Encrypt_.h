#pragma once

#include <QString>

// The reversible character substitution of the remembered-credentials line and of the FTP
// account the service hands out. Two alphabets of the same 64 characters (letters, digits, "-"
// and "_"), eight rows of eight; a character of the first becomes the one at the same row and
// column of the second. No position holds the same character in both, so every one of the 64
// moves; every other character is copied unchanged. The service uses the same pair
// (devservice/veltro_dev/scramble.py).
namespace Encrypt_ {

QString Encrypt(const QString& text);
QString Decrypt(const QString& text);

// The two alphabets, row 0 first, 64 characters each.
QString firstAlphabet();
QString secondAlphabet();

}  // namespace Encrypt_
