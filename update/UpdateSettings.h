#pragma once

#include <optional>

#include <QString>

#include "update/Minisign.h"

// What the updater reads from the program folder's settings file "veltroset.ini".
namespace UpdateSettings {

// $VELTRO_SITE_ROOT, else SiteRoot in section Service, else the built-in address; ends in "/".
QString SiteRoot(const QString& folder);

// The key an update must be signed with: PublicKey in section Update, else the release key built
// into the updater. A PublicKey that is set but unreadable gives nothing (no fallback: whoever set
// it meant that key).
std::optional<Minisign::PublicKey> trustedKey(const QString& folder);

}  // namespace UpdateSettings
