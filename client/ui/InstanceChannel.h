#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

// Beside the single-instance lock, the running client listens on a local socket of the same
// name: a second start hands its files over there (or only asks for the window) and ends.
class InstanceChannel final : public QObject {
  Q_OBJECT

 public:
  explicit InstanceChannel(const QString& programFolder, QObject* parent = nullptr);
  ~InstanceChannel() override;

  // Starts listening (the caller holds the folder's lock, so a socket left by a dead client is
  // stale and replaced). False when the socket cannot be made.
  bool listen();

  // From a second start: sends files to the running client and waits (bounded) for its answer.
  // False when no client answered.
  static bool handOver(const QString& programFolder, const QStringList& files, int limitMs = 5000);

  static QString socketPath(const QString& programFolder);

 signals:
  // A second start's files (maybe none: it asks for the window only).
  void received(const QStringList& files);

 private:
  void readFrom(class QLocalSocket* socket);

  QString path_;
  QLocalServer* server_;
};
