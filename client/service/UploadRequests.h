#pragma once

#include <optional>

#include <QString>

// The upload pages under ClientBase: whether the service knows a file tag
// ("AcceptFileETag.asp"), the FTP account of the session ("UpLoadSet.asp") and the registration
// of an uploaded file ("NewFile.asp").
namespace SubM {

// ClientBase + "AcceptFileETag.asp?FileETag=" + the tag percent-encoded: a tag is plain
// hexadecimal, and encoding keeps any other text from adding query fields.
QString AcceptFileETagAddress(const QString& tag);
// The service's answer about a tag: the text after the first ":" of a reply that begins
// "Success:" or "Fail:"; "" for a failed request or a reply of any other form.
QString AcceptFileETag(const QString& tag);

// The FTP account the service hands to a session.
struct UploadSettings {
  QString host;
  quint16 port = 0;  // 1-65535
  QString user;
  QString password;
};
QString UpLoadSetAddress();
// "Success:" followed by the scrambled (Encrypt_) fields host "$" port "$" user "$" password.
// Nothing for a failed request, a head other than "Success", fewer than four fields or a port
// that is not a number from 1 to 65535.
std::optional<UploadSettings> UpLoadSet();
// The account in a reply, by the same rules.
std::optional<UploadSettings> readUpLoadSet(const QString& reply);

// ClientBase + "NewFile.asp?pMode=1&username=" + the user name percent-encoded + "&password="
// + the session's password digest.
QString NewFileAddress();
struct FileRegistration {
  bool registered = false;  // status 200 and the body, read as code page 936, exactly "OK"
  QString refusal;          // otherwise why: the request's problem, "HTTP <status>" or the body
};
// Posts the registration form (MessionInfo::getPostString) of an uploaded file.
FileRegistration NewFile(const QString& form);

}  // namespace SubM
