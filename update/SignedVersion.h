#pragma once

#include <optional>

#include <QByteArray>
#include <QVersionNumber>

// The version a signature vouches for: its trusted comment as the release packaging writes it,
// "veltro.exe VERSION". Nothing when the comment names another file or no version, so a
// signature made for something else never installs.
std::optional<QVersionNumber> signedClientVersion(const QByteArray& trustedComment);
