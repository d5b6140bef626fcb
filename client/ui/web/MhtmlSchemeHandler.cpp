/*
 * Answers the web engine's requests for one archive from memory. serve() chooses the file and
 * returns the page's URL; requestStarted() then finds the part whose path was asked for and
 * replies with its bytes. Both go through reload(), which parses the file again when its size or
 * modification time differs from the remembered values.
 */
#include "client/ui/web/MhtmlSchemeHandler.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineUrlRequestJob>

#include "client/ui/web/WebEngineSetup.h"

namespace {

constexpr char kHost[] = "editor";

QString servedPath(const MhtmlPart& part) {
  const QString path = part.location.path();
  return path.startsWith(QLatin1Char('/')) ? path : QStringLiteral("/") + path;
}

}  // namespace

MhtmlSchemeHandler::MhtmlSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

QUrl MhtmlSchemeHandler::serve(const QString& archiveFile) {
  if (file_ != archiveFile) {
    file_ = archiveFile;
    // No file has size -1, so this forces reload() to parse the new file.
    size_ = -1;
  }
  if (!reload() || !archive_.root()) return {};
  QUrl url;
  url.setScheme(QString::fromLatin1(WebEngineSetup::kArchiveScheme));
  url.setHost(QString::fromLatin1(kHost));
  url.setPath(archive_.root()->location.isEmpty() ? QStringLiteral("/") : servedPath(*archive_.root()));
  return url;
}

bool MhtmlSchemeHandler::reload() {
  const QFileInfo info(file_);
  if (!info.isFile()) {
    archive_ = MhtmlArchive();
    size_ = -1;
    return false;
  }
  // An unchanged file that gave no parts is remembered too and is not parsed again on every
  // request.
  if (info.size() == size_ && info.lastModified() == modified_) return archive_.isValid();
  QFile f(file_);
  if (!f.open(QIODevice::ReadOnly)) return false;
  archive_ = MhtmlArchive::parse(f.readAll());
  size_ = info.size();
  modified_ = info.lastModified();
  return archive_.isValid();
}

// reload() may replace archive_, so part pointers are good only within this call.
void MhtmlSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (file_.isEmpty() || url.host() != QLatin1String(kHost) || !reload()) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  const QString path = url.path();
  const MhtmlPart* part = nullptr;
  if (path.isEmpty() || path == QLatin1String("/")) part = archive_.root();
  if (!part) {
    for (const MhtmlPart& candidate : archive_.parts()) {
      if (!candidate.location.isEmpty() && servedPath(candidate) == path) {
        part = &candidate;
        break;
      }
    }
  }
  if (!part) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // As a child of the job, the buffer lives until the job is destroyed, while the engine reads
  // from it.
  auto* buffer = new QBuffer(job);
  buffer->setData(part->body);
  QByteArray type = part->mimeType();
  // mimeType() strips all parameters, so the charset has to be added back for the page to decode
  // correctly.
  if (!part->charset().isEmpty()) type += "; charset=" + part->charset();
  job->reply(type, buffer);
}
