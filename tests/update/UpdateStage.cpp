/*
 * Prepares what one updater test needs: it builds a new client of a given size, has the dev
 * service publish and sign it under a random path, and lays out settings and old programs in a
 * folder. publish() has to run before siteRoot() or a writeSettings() that relies on defaults,
 * because the service's reply supplies the port and public key they use. Requests to the service
 * carry the random path, which keeps one stage's switches and request list apart from another's.
 */
#include "tests/update/UpdateStage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrl>
#include <QUuid>

#include "platform/ClientVersion.h"
#include "tests/support/DevService.h"

UpdateStage::UpdateStage(qint64 clientBytes)
    : site_(QStringLiteral("/t/") + QUuid::createUuid().toString(QUuid::Id128) + QLatin1Char('/')) {
  // A shell script that notes its name and arguments, then stops before the padding.
  newClient_ = "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> \"$(dirname \"$0\")/started.txt\"\nexit 0\n";
  // clientBytes has to be larger than the script above, since the padding makes up the difference.
  QByteArray padding(clientBytes - newClient_.size(), Qt::Uninitialized);
  // The fixed seed gives the same padding on each run.
  QRandomGenerator(42).fillRange(reinterpret_cast<quint32*>(padding.data()), padding.size() / 4);
  newClient_ += padding;
  QFile file(source_.filePath(QStringLiteral("veltro.exe")));
  if (file.open(QIODevice::WriteOnly)) file.write(newClient_);
}

QJsonObject UpdateStage::control(QJsonObject request) const {
  request.insert(QStringLiteral("site"), site_);
  return QJsonDocument::fromJson(DevService::control(QStringLiteral("update"), QJsonDocument(request).toJson()))
      .object();
}

void UpdateStage::publish(const QJsonObject& switches) {
  QJsonObject request = switches;
  // A "comment" takes the place of the version, so no default is added beside it.
  if (!request.contains(QStringLiteral("version")) && !request.contains(QStringLiteral("comment"))) {
    request.insert(QStringLiteral("version"), kNewerVersion);
  }
  request.insert(QStringLiteral("file"), source_.filePath(QStringLiteral("veltro.exe")));
  const QJsonObject reply = control(request);
  publicKey_ = reply.value(QStringLiteral("public_key")).toString();
  port_ = reply.value(QStringLiteral("port")).toInt();
}

void UpdateStage::setSwitches(QJsonObject switches) { control(switches); }

QString UpdateStage::siteRoot() const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(site_); }

void UpdateStage::writeSettings(const QString& publicKey, const QString& siteRoot) {
  const QString key = publicKey.isEmpty() ? publicKey_ : publicKey;
  const QString root = siteRoot.isEmpty() ? this->siteRoot() : siteRoot;
  folder_.write(QStringLiteral("veltroset.ini"),
                QStringLiteral("[Service]\r\nSiteRoot=%1\r\n[Update]\r\nPublicKey=%2\r\n").arg(root, key).toLatin1());
}

QStringList UpdateStage::requests() const {
  // The same page answers GET with this site's requests.
  QStringList all;
  const QByteArray reply = DevService::control(
      QStringLiteral("update"),
      QJsonDocument(QJsonObject{{QStringLiteral("site"), site_}, {QStringLiteral("list"), true}}).toJson());
  for (const auto& value : QJsonDocument::fromJson(reply).object().value(QStringLiteral("requests")).toArray()) {
    all << value.toString();
  }
  return all;
}

QByteArray UpdateStage::oldClient(const QString& name, const QString& version) {
  // The shell leaves at "exit 0" and never reads the mark behind it. The closing NUL ends the
  // version; without it the mark would not count.
  return "#!/bin/sh\necho \"old $(basename \"$0\") $*\" >> \"$(dirname \"$0\")/started.txt\"\nexit 0\n# " +
         name.toLatin1() + "\n" + QByteArray(VELTRO_CLIENT_VERSION_MARK("")) + version.toLatin1() + '\0';
}

void UpdateStage::writeOldClients() const {
  const std::pair<QString, QString> programs[] = {
      {QStringLiteral("veltro.exe"), kInstalledVersion},
      {QStringLiteral("Veltro_bak.exe"), QStringLiteral("1.9")},
  };
  for (const auto& [name, version] : programs) {
    folder_.write(name, oldClient(name, version));
    // The updater starts these programs again, so the owner needs the execute bit.
    QFile(folder_.file(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  folder_.write(QStringLiteral("myveltro.exe"), "not ours");
}
