#pragma once

#include <optional>
#include <utility>
#include <variant>

#include <libxml/tree.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include "client/tasks/MessionInfo.h"

// One "Mession" element of the task store and the task it holds: its ten fields read into a
// MessionInfo and written back from one, each value checked, each failure named as the run log
// shows it. Also the two questions the store's selections ask of a record.
namespace TaskStore {

// A failed step as the run log shows it: a description and a number.
struct Failure {
  QString description;
  int number = 0;
};

inline const Failure kRecordMissing{QStringLiteral("对象变量或 With 块变量未设置"), 91};
inline const Failure kTypeMismatch{QStringLiteral("类型不匹配"), 13};
inline const Failure kOverflow{QStringLiteral("溢出"), 6};
inline const Failure kBadArgument{QStringLiteral("无效的过程调用或参数"), 5};

inline const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

inline QString fromXml(const xmlChar* text) {
  return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// XML 1.0 allows tab, line feed, carriage return and everything from space on, except the
// non-characters FFFE/FFFF and unpaired surrogates. Anything else would make the file unreadable.
bool isXmlText(const QString& text);

xmlNode* childElement(xmlNode* parent, const char* name);
void setText(xmlNode* node, const QString& text);

std::variant<qint64, Failure> readInteger(xmlNode* record, const char* name, qint64 min, qint64 max);
std::variant<QString, Failure> readText(xmlNode* record, const char* name);

// The record as a task, its fields set in the order the store's readers always used.
std::variant<MessionInfo, Failure> readRecord(xmlNode* record);

// The ten stored values of a record, in the order they are written.
std::variant<QList<std::pair<const char*, QString>>, Failure> recordValues(const MessionInfo& task);

// The selections walk the records themselves: an XPath evaluation per operation costs more
// than the rest of a read on a large store. What they match is exactly what the expressions do.
inline bool isElement(const xmlNode* n, const char* name) {
  // The first letter decides most comparisons without a call into the library; the namespace,
  // on another cache line of the node, is read only for a matching name.
  return n->type == XML_ELEMENT_NODE && n->name && n->name[0] == xmlChar(name[0]) && xmlStrEqual(n->name, X(name)) &&
         !n->ns;
}

inline QByteArray contentOf(xmlNode* n) {
  // Nearly always one text node: read in place, no copy made by the parser's allocator.
  if (n->children && !n->children->next && n->children->type == XML_TEXT_NODE) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(n->children->content),
                                   qsizetype(xmlStrlen(n->children->content)));
  }
  xmlChar* raw = xmlNodeGetContent(n);
  QByteArray text(raw ? reinterpret_cast<const char*>(raw) : "");
  xmlFree(raw);
  return text;
}

// Whether "UpDateState!=3" holds on the record: some "UpDateState" child whose number value
// (NaN for what is not a number) is not 3.
bool runnable(xmlDoc* doc, xmlNode* record);
// The same where plain digits decide it; nothing when a state that is not plain digits leaves it
// to XPath.
std::optional<bool> runnableByDigits(xmlNode* record);

// Whether the node is a "Mession" element on which runnable() holds. The answer is kept on the
// record itself (its application pointer), so that a search over a large store does not walk every
// record's fields again: set as the parser closes each record, worked out on first use for records
// made since, and forgotten whenever a record's fields change (every change goes through
// Operation::changed).
bool runnableRecord(xmlDoc* doc, xmlNode* node);
void keepRunnable(xmlNode* record, bool runnable);
void forgetRunnable(xmlNode* record);

}  // namespace TaskStore
