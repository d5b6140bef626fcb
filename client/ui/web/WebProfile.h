#pragma once

#include <QWebEngineProfile>

class MhtmlSchemeHandler;
class QWebEngineDownloadRequest;

// The one web profile of the process, kept in memory only, like the core's cookie jar: its
// cookies mirror the jar's, it serves the editor page's archive, and it refuses every download
// a page starts.
class WebProfile : public QWebEngineProfile {
  Q_OBJECT
 public:
  static WebProfile* instance();

  MhtmlSchemeHandler* archive() const { return archive_; }

 private:
  explicit WebProfile(QObject* parent);
  void refuse(QWebEngineDownloadRequest* download);

  MhtmlSchemeHandler* archive_;
};
