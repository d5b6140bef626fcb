#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Ready-made descriptions that the service offers for a key (titles found in a file name, or the
// bare name) and a type: the request to FileLookUp.asp and the reading of its XML reply.
namespace DescriptionLookup {

struct Entry {
  QString preview;  // what the list shows: the first kPreviewLength characters
  QString text;     // the whole description, as the reply gives it
};

constexpr int kMaxEntries = 20;
constexpr int kPreviewLength = 220;

// The lookup page's word for a Titles::Kind: 1 "music", 2 "moie", 3 "soft"; "" for any other type.
QString typeWord(int lType);

// ClientBase + "FileLookUp.asp?name=" + the key percent-encoded (code page 936) + "&FType=" + word.
QString requestUrl(const QString& key, int lType);

// Asks the service and reads its reply; no entries when the request fails or the reply is no XML
// document with a root element.
QList<Entry> fetch(const QString& key, int lType);

// The entries of an XML reply: the text of each child of the root element, in order, at most
// kMaxEntries. The document's declared encoding is honoured, a GB2312 label as code page 936
// (its superset). Blank text between the children,
// comments and processing instructions are no entries.
QList<Entry> read(const QByteArray& xml);

// A description as the text box shows it: every LF becomes CR LF, then every "<BR>" (capitals
// only) is removed.
QString shownText(const QString& text);

}  // namespace DescriptionLookup
