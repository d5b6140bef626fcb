#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include "tests/support/TestFolder.h"

// A program folder for one updater test and its own site on the dev service's update page: the
// new client (a stand-in that records how it was started into started.txt) published there,
// signed by the service, and the settings that point the updater at it and trust its key.
class UpdateStage {
 public:
  explicit UpdateStage(qint64 clientBytes = 300 * 1000);

  // The version of the old clients writeOldClients() lays out, and the one publish() signs
  // unless told otherwise (newer by number, older as text).
  static inline const QString kInstalledVersion = QStringLiteral("2.0.9");
  static inline const QString kNewerVersion = QStringLiteral("2.0.10");

  // Publishes the new client with the page's switches ("tamper", "close_after", ...), signed for
  // kNewerVersion unless the switches give a "version" or a "comment".
  void publish(const QJsonObject& switches = {});
  // Changes the switches only.
  void setSwitches(QJsonObject switches);
  // veltroset.ini: SiteRoot of this site and the given key (the service's key when empty).
  void writeSettings(const QString& publicKey = QString(), const QString& siteRoot = QString());

  QString siteRoot() const;
  QString publicKey() const { return publicKey_; }
  // The requests this site received, as sent.
  QStringList requests() const;

  // The old client programs and a bystander, as a folder holds them before an update: stand-ins
  // marked with kInstalledVersion (Veltro_bak.exe with an older one) that note into started.txt
  // "old NAME ARGS" when started.
  void writeOldClients() const;
  // What writeOldClients() wrote under that name.
  static QByteArray oldClient(const QString& name, const QString& version);

  const TestFolder& folder() const { return folder_; }
  const QByteArray& newClient() const { return newClient_; }
  QString started() const { return folder_.file(QStringLiteral("started.txt")); }
  QString temporary() const { return folder_.file(QStringLiteral("~veltro.exe.tmp")); }

 private:
  QJsonObject control(QJsonObject request) const;

  TestFolder folder_;
  QTemporaryDir source_;
  QString site_;
  QByteArray newClient_;
  QString publicKey_;
  int port_ = 0;
};
