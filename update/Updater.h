#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "update/HandGet.h"
#include "update/HashingFile.h"
#include "update/MemorySink.h"
#include "update/RetryDelay.h"

// The update itself, without its window: the new client downloaded into "~veltro.exe.tmp", its
// detached signature fetched from the same address + ".minisig" and checked against the trusted
// key, and only then the old client programs replaced and the new one started with "reinstall".
class Updater : public QObject {
  Q_OBJECT

 public:
  // The message when the downloaded file is not an authentic client.
  static const QString kVerifyFailed;

  Updater(const QString& folder, const QString& host, int port, const QString& path, QObject* parent = nullptr);

  void start();
  // Stops at once; a partly written temporary file stays, nothing else changes.
  void stop();

  QString temporaryFile() const { return temporary_.fileName(); }

  // Deletes every client program of the folder except the one named keepName.
  static void KillFile(const QString& folder, const QString& keepName);

 signals:
  void StatusText(const QString& text);
  void Progress(qint64 received, qint64 total);
  // The download did not verify: the temporary file is gone and nothing was replaced.
  void VerifyFailed(const QString& message);
  // The new client is in place and started.
  void Finished();

 private:
  void fetchClient();
  void onClientDone();
  void fetchSignature();
  void onClientFailed(HandGet::Failure kind, const QString& description);
  void onSignatureFailed(HandGet::Failure kind, const QString& description);
  void retryLater(void (Updater::*attempt)());
  void verifyAndReplace();
  void refuse(const QString& reason);
  void replaceClient();

  QString folder_;
  QString host_;
  int port_;
  QString path_;
  HashingFile temporary_;
  MemorySink signature_;
  HandGet client_;
  HandGet signatureGet_;
  RetryDelay delay_;
  QTimer retry_;
};
