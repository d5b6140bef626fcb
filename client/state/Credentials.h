#pragma once

#include <optional>

#include <QString>

// The remembered credentials, "userdata.bdb" in the program folder: one scrambled line
// Encrypt("BD" + user name + "|" + digest) in code page 936 with CRLF. The digest is a password
// equivalent, so it is stored protected ("dp1:", DataProtect) and the file is private to the
// user (0600); a plain digest written by an earlier version still reads.
namespace Credentials {

struct Remembered {
  QString userName;  // for the login panel's user name box
  QString password;  // the digest, for the password box (pMode 1)
};

QString filePath();

// Replaces the file with the line for these credentials. False when it could not be written
// (or the digest not protected); nothing is shown to the user.
bool write(const QString& loginName, const QString& passMD5);

// Reads the first line. Nothing for a missing or unreadable file, a line without "|" or a
// protected digest that cannot be opened.
std::optional<Remembered> read();

bool remove();

// The line without its line end, and its reading.
std::optional<QString> encodeLine(const QString& loginName, const QString& passMD5);
std::optional<Remembered> decodeLine(const QString& line);

}  // namespace Credentials
