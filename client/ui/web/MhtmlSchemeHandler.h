#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include "client/ui/web/MhtmlArchive.h"

// Serves the parts of one web archive on disk under veltro-mht://editor/, each at the path of
// its Content-Location, so the page's relative references find their parts and its scripts run
// (the engine blocks scripts in an archive it opens itself). The file is read again when it
// changes on disk.
class MhtmlSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  explicit MhtmlSchemeHandler(QObject* parent = nullptr);

  // The archive to serve; returns the address of its page, or an empty URL when the file
  // cannot be read as an archive.
  QUrl serve(const QString& archiveFile);

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  bool reload();

  QString file_;
  QDateTime modified_;
  qint64 size_ = -1;
  MhtmlArchive archive_;
};
