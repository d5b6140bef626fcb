#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVersionNumber>

#include "update/HandGet.h"
#include "update/HashingFile.h"
#include "update/MemorySink.h"
#include "update/Minisign.h"
#include "update/RetryDelay.h"
#include "update/UpdateLimits.h"

// The update itself, without its window: the new client downloaded into "~veltro.exe.tmp", its
// detached signature fetched from the same address + ".minisig" and checked against the trusted
// key, the version it vouches for checked to be newer than the installed client's, and only then
// the old client programs replaced and the new one started with "reinstall".
// Network failures are tried again after a growing wait, a bounded number of times; everything
// else ends the update at once. An update that ends without replacing anything says why
// (Failed); the caller tells the user and starts the old client again (startOldClient).
class Updater : public QObject {
  Q_OBJECT

 public:
  // The first line of the message when the downloaded file is not an authentic, newer client.
  static const QString kVerifyFailed;
  // The first line of the message when an update could never be checked, so none is fetched.
  static const QString kCannotCheck;
  // The first line of the message when the download itself could not be had.
  static const QString kDownloadFailed;

  Updater(const QString& folder, const QString& host, int port, const QString& path,
          const UpdateLimits& limits = UpdateLimits(), QObject* parent = nullptr);

  // Reads the trusted key and the installed version (an update that cannot be checked is not
  // downloaded), then starts the download.
  void start();
  // Stops at once; a partly written temporary file stays, nothing else changes.
  void stop();

  QString temporaryFile() const { return temporary_.fileName(); }

  // Deletes every client program of the folder except the one named keepName.
  static void KillFile(const QString& folder, const QString& keepName);
  // Starts the folder's client as the user would (veltro.exe, else the first client program),
  // so that a user whose client ended for the update is not left with nothing running.
  static bool startOldClient(const QString& folder);

 signals:
  void StatusText(const QString& text);
  void Progress(qint64 received, qint64 total);
  // The update ended without replacing anything: the temporary file is gone; message says why.
  void Failed(const QString& message);
  // The new client is in place and started.
  void Finished();

 private:
  void fetchClient();
  void onClientDone();
  void fetchSignature();
  void onFailed(HandGet::Failure kind, const QString& description, void (Updater::*attempt)());
  void retryLater(void (Updater::*attempt)());
  void verifyAndReplace();
  void refuse(const QString& reason);
  void cannotCheck(const QString& reason);
  void giveUp(const QString& reason);
  void endUnchanged(const QString& statusLine, const QString& message);
  void replaceClient();

  QString folder_;
  QString host_;
  int port_;
  QString path_;
  UpdateLimits limits_;
  std::optional<Minisign::PublicKey> key_;
  QVersionNumber installed_;
  HashingFile temporary_;
  MemorySink signature_;
  HandGet client_;
  HandGet signatureGet_;
  RetryDelay delay_;
  int failedAttempts_ = 0;  // network failures in a row of the file being fetched
  QTimer retry_;
};
