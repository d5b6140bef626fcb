#pragma once

#include <QByteArray>
#include <QString>

// The pages whose reply the caller reads as it comes, not as a reply message: the ready-made
// descriptions of "FileLookUp.asp" (an XML document) and the account's head picture (a
// picture file on the site).
namespace SubM {

struct RawReply {
  bool received = false;  // status 200 with the whole body
  QByteArray body;
  QString problem;  // why not, when one of the session's own limits ended the request
};

// ClientBase + "FileLookUp.asp?name=" + the key percent-encoded (code page 936) + "&FType=" +
// the type word ("music", "moie", "soft").
QString FileLookUpAddress(const QString& key, const QString& typeWord);
RawReply FileLookUp(const QString& key, const QString& typeWord);

// SiteRoot without its last "/" + the site path ("/upload/face/a1.jpg"), with the picture size
// limit and no headers of our own.
QString HeadPicAddress(const QString& sitePath);
RawReply HeadPic(const QString& sitePath);

}  // namespace SubM
