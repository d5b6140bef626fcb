/*
 * Looks up the site address and the update key, each from its configured source first and a
 * built-in value last. Settings are read from the ini file at each call, so nothing is cached
 * between calls.
 */
#include "update/UpdateSettings.h"

#include <QFile>

#include "client/state/IniRW.h"

namespace UpdateSettings {
namespace {

const QString kDefaultSiteRoot = QStringLiteral("http://www.veltro.example/");

// Trimmed, so a value of spaces alone counts as not set for both callers.
QString setting(const QString& folder, const QString& section, const QString& key) {
  IniRW ini;
  ini.AppProFileName(QStringLiteral("veltroset"), folder);
  return ini.readIniS(section, key).trimmed();
}

// Guarantees exactly the ending callers rely on: "host/a" becomes "host/a/", while "host/a/" is
// unchanged.
QString withSlash(const QString& address) {
  return address.endsWith(QLatin1Char('/')) ? address : address + QLatin1Char('/');
}

}  // namespace

QString SiteRoot(const QString& folder) {
  const QString fromEnvironment = qEnvironmentVariable("VELTRO_SITE_ROOT").trimmed();
  if (!fromEnvironment.isEmpty()) return withSlash(fromEnvironment);
  const QString fromSettings = setting(folder, QStringLiteral("Service"), QStringLiteral("SiteRoot"));
  return fromSettings.isEmpty() ? kDefaultSiteRoot : withSlash(fromSettings);
}

std::optional<Minisign::PublicKey> trustedKey(const QString& folder) {
  const QString configured = setting(folder, QStringLiteral("Update"), QStringLiteral("PublicKey"));
  // Returns even when parsing fails, which keeps a mistyped key from silently selecting the
  // built-in one.
  if (!configured.isEmpty()) return Minisign::parsePublicKey(configured.toLatin1());
  QFile builtIn(QStringLiteral(":/update/release.pub"));
  if (!builtIn.open(QIODevice::ReadOnly)) return std::nullopt;
  return Minisign::parsePublicKey(builtIn.readAll());
}

}  // namespace UpdateSettings
