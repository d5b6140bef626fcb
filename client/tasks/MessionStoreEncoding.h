#pragma once

#include <memory>
#include <unordered_map>

#include <libxml/tree.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include "client/tasks/MessionStoreKept.h"

// The bytes of the store file and the document they hold, both ways: the file read in the
// encoding it declares, and a document written in GB2312 with the template's line ends, record by
// record from the encodings kept since the last save where it can be.
namespace TaskStore {

struct Parsed {
  Doc doc;
  QString error;  // the parser's message when doc is empty
};

Parsed parse(const QByteArray& bytes);

// The file's text of one document, in pieces that point into what this object holds.
class StoreText {
 public:
  // Encodes only the children that have no kept encoding (and keeps theirs), where the document
  // has the plain shape the store writes; false for any other shape.
  bool encodePlain(xmlDoc* doc, std::unordered_map<const xmlNode*, QByteArray>& childText);
  // The whole-document dump; false when there is no memory for it.
  bool encodeWhole(xmlDoc* doc);
  const QList<QByteArrayView>& parts() const { return parts_; }
  // The same text in pieces that share what they point into, to be kept beyond this object.
  QList<QByteArray> sharedParts() const;

 private:
  struct XmlFree {
    void operator()(xmlChar* memory) const;
  };
  QByteArray head_;
  QByteArray tail_;
  std::unique_ptr<xmlChar, XmlFree> dump_;
  QList<QByteArrayView> parts_;
  QList<QByteArray> shared_;  // what parts_ points into, where it is shareable
};

}  // namespace TaskStore
