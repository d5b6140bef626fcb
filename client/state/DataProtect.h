#pragma once

#include <optional>

#include <QString>

// Per-user protection of secrets kept in the client's files (the remembered password digest,
// lock passwords in the task store): libsodium secretbox with a 32-byte key of this user,
// kept in Paths::configFolder()/protect.key (mode 0600, made on first use).
// Protected text is "dp1:" + base64(nonce || cipher); text without that prefix is plain.
namespace DataProtect {

// The protected form of text; nothing when no key can be read or made.
std::optional<QString> protect(const QString& text);

// The plain text of a protected form; text without the prefix comes back unchanged. Nothing
// when the form is damaged or was made with another key.
std::optional<QString> unprotect(const QString& text);

// True when text carries the "dp1:" prefix.
bool isProtected(const QString& text);

// Where the key lives.
QString keyPath();

}  // namespace DataProtect
