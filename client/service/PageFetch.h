#pragma once

#include <QByteArray>
#include <QString>

#include "client/service/HttpSession.h"

// How the pages of the service travel, written once for the family files beside this one (and
// for nothing outside this folder): each request function builds its address and makes one of
// these calls. The headers each page carries are part of what the service reads, so they are
// fixed here rather than chosen by each caller.
namespace PageFetch {

// A GET with "Cache-Control" and "Pragma" no-cache and the site (without its last "/") as
// Referer: every page the client reads as a reply message or a document.
HttpSession::Reply get(const QString& address, qint64 maxBytes = HttpSession::kTextLimitBytes);
// A GET with no headers of our own: the item page and the site's pictures.
HttpSession::Reply getBare(const QString& address, qint64 maxBytes = HttpSession::kTextLimitBytes);
// A POST of a form body with "CATCH-CONTROL" NO-CACHE, the form content type and its length.
HttpSession::Reply postForm(const QString& address, const QByteArray& body);

}  // namespace PageFetch
