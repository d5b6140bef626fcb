#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// One part of a web archive: its headers as the archive gives them and its body with the
// transfer encoding taken off (the bytes stay in the part's own character set).
struct MhtmlPart {
  QByteArray contentType;  // e.g. "text/html; charset=gb2312"; "text/plain" when absent
  QUrl location;           // Content-Location, resolved against the archive's base
  QByteArray contentId;    // Content-ID without its angle brackets
  QByteArray body;

  // The media type alone, lower case ("text/html").
  QByteArray mimeType() const;
  // The charset parameter, lower case; empty when none is given.
  QByteArray charset() const;
  // The body decoded by its charset: the GB family as code page 936, otherwise UTF-8.
  QString text() const;
};

// A single-file web archive (multipart/related, as browsers save "web archives"): the parts
// with their Content-Location and Content-ID, quoted-printable and base64 bodies decoded.
class MhtmlArchive {
 public:
  // An archive that could not be read has no parts.
  static MhtmlArchive parse(const QByteArray& bytes);

  bool isValid() const { return !parts_.isEmpty(); }
  const QList<MhtmlPart>& parts() const { return parts_; }
  // The page itself: the part named by the "start" parameter, else the first part.
  const MhtmlPart* root() const;
  // The first part whose resolved Content-Location equals url (fragment ignored).
  const MhtmlPart* partAt(const QUrl& url) const;
  const MhtmlPart* partWithId(const QByteArray& contentId) const;

  // Transfer decodings, public for their own tests.
  static QByteArray decodeQuotedPrintable(const QByteArray& encoded);
  static QByteArray decodeBase64(const QByteArray& encoded);

 private:
  QList<MhtmlPart> parts_;
  int root_ = 0;
};
