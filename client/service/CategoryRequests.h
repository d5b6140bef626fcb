#pragma once

#include <optional>

#include <QString>
#include <QStringList>

// The category lists of the upload panel: primary categories for a file extension
// (server.asp action getptype) and the secondary categories of one primary (getmtype).
namespace SubM {

struct CategoryList {
  enum class Outcome {
    NoReply,  // failed request or a reply of another type: the step ends without a message
    Refused,  // "return" was not "OK"; refusal holds its text for the notice window
    Listed,
  };
  Outcome outcome = Outcome::NoReply;
  QString refusal;
  QStringList ids;    // "pids" / "mids" split at ","
  QStringList names;  // "pTypes" / "mTypes" split at ","; pairs with ids by position

  // The identifier paired with the name at position, as a 16-bit number; nothing when the
  // lists do not pair there or the identifier is not a number.
  std::optional<qint16> idAt(qsizetype position) const;
};

// The extension is typed text (from a file name), so it is percent-encoded like the user name.
CategoryList getptype(const QString& fileExt);
CategoryList getmtype(qint16 pid);

QString PrimaryCategoryAddress(const QString& fileExt);
QString SecondaryCategoryAddress(qint16 pid);

}  // namespace SubM
