#include "client/tasks/MessionStoreRecord.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include <libxml/xpath.h>

#include <QRegularExpression>

#include "client/state/DataProtect.h"

namespace TaskStore {

namespace {

// Deleters for unique_ptr, so that runnable can return or continue from any point without leaking
// what libxml2 allocated.
struct XPathContextFree {
  void operator()(xmlXPathContext* ctx) const { xmlXPathFreeContext(ctx); }
};
struct XPathObjectFree {
  void operator()(xmlXPathObject* obj) const { xmlXPathFreeObject(obj); }
};

}  // namespace

bool isXmlText(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) return false;
    if (c == 0xFFFE || c == 0xFFFF) return false;
    // A high surrogate passes only with its low half right behind it, and the extra step over that
    // half keeps it from being judged alone: D83D DE00 passes, D83D at the end of the text fails.
    if (QChar::isHighSurrogate(c)) {
      if (i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode())) return false;
      ++i;
    } else if (QChar::isLowSurrogate(c)) {
      return false;
    }
  }
  return true;
}

// Returns the first match in document order, so a duplicate further down is ignored. Only the
// local name is compared; unlike isElement, a namespace on the node does not rule it out. The
// parent must not be null.
xmlNode* childElement(xmlNode* parent, const char* name) {
  for (xmlNode* n = parent->children; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, X(name))) return n;
  }
  return nullptr;
}

void setText(xmlNode* node, const QString& text) {
  // xmlNodeSetContent would read "&" in its text as the start of an entity, so it only empties the
  // node here. The text is added by the next call, which takes it literally: "a&b" stays "a&b".
  xmlNodeSetContent(node, nullptr);
  const QByteArray utf8 = text.toUtf8();
  // The length counts UTF-8 bytes, not QString units: one Chinese character in the basic plane is
  // 1 unit but 3 bytes.
  xmlNodeAddContentLen(node, X(utf8.constData()), int(utf8.size()));
}

// Both bounds are inclusive. The failure tells the cases apart: no such element, text that is not
// a whole number, or a number outside the range.
std::variant<qint64, Failure> readInteger(xmlNode* record, const char* name, qint64 min, qint64 max) {
  xmlNode* node = childElement(record, name);
  if (!node) return kRecordMissing;
  // The content comes as an allocated copy that the caller owns; fromXml copies it again, so it
  // can be freed before the text is used.
  xmlChar* raw = xmlNodeGetContent(node);
  const QString text = fromXml(raw).trimmed();
  xmlFree(raw);
  // The pattern separates a wrong type from a number that is too large: "12.5" fails here as a
  // mismatch, while twenty nines pass here and fail in toLongLong as an overflow.
  static const QRegularExpression whole(QStringLiteral("^[-+]?\\d+$"));
  if (!whole.match(text).hasMatch()) return kTypeMismatch;
  bool ok = false;
  const qint64 value = text.toLongLong(&ok, 10);
  if (!ok || value < min || value > max) return kOverflow;
  return value;
}

// Only a missing element is a failure; an empty one gives an empty text. Spaces at the ends are
// kept, unlike in readInteger.
std::variant<QString, Failure> readText(xmlNode* record, const char* name) {
  xmlNode* node = childElement(record, name);
  if (!node) return kRecordMissing;
  xmlChar* raw = xmlNodeGetContent(node);
  QString text = fromXml(raw);
  xmlFree(raw);
  return text;
}

// The record as a task, its fields set in the order the store's readers always used.
std::variant<MessionInfo, Failure> readRecord(xmlNode* record) {
  MessionInfo task;
  // The range given to each readInteger call matches the type its result is cast to, so the casts
  // below cannot cut a value: a FileLockType of 40000 ends as kOverflow instead of wrapping to a
  // negative number. FID also excludes negatives, as recordValues does.
  const auto fid = readInteger(record, "FID", 0, INT32_MAX);
  if (auto f = std::get_if<Failure>(&fid)) return *f;
  task.setFID(qint32(std::get<qint64>(fid)));
  const auto local = readText(record, "LocalFile");
  if (auto f = std::get_if<Failure>(&local)) return *f;
  task.setLocalFile(std::get<QString>(local));
  const auto remote = readText(record, "RemoteFileName");
  if (auto f = std::get_if<Failure>(&remote)) return *f;
  task.setRemoteFileName(std::get<QString>(remote));
  const auto content = readText(record, "Content");
  if (auto f = std::get_if<Failure>(&content)) return *f;
  task.setContent(std::get<QString>(content));
  const auto lockType = readInteger(record, "FileLockType", INT16_MIN, INT16_MAX);
  if (auto f = std::get_if<Failure>(&lockType)) return *f;
  task.setFLockType(qint16(std::get<qint64>(lockType)));
  const auto tag = readText(record, "FETag");
  if (auto f = std::get_if<Failure>(&tag)) return *f;
  task.setFETag(std::get<QString>(tag));
  const auto lockValue = readText(record, "FileLockValue");
  if (auto f = std::get_if<Failure>(&lockValue)) return *f;
  // A plain value (from an earlier version) reads as it stands. A protected value that cannot be
  // opened is not replaced by a guess: the task would be published with the wrong lock.
  const auto password = DataProtect::unprotect(std::get<QString>(lockValue));
  if (!password) return Failure{QStringLiteral("无法读取加锁密码（保护密钥不符或已损坏）"), 5};
  task.setFLockValue(*password);
  const auto mType = readInteger(record, "mTypeID", INT16_MIN, INT16_MAX);
  if (auto f = std::get_if<Failure>(&mType)) return *f;
  task.setmTypeID(qint16(std::get<qint64>(mType)));
  const auto pType = readInteger(record, "pTypeID", INT16_MIN, INT16_MAX);
  if (auto f = std::get_if<Failure>(&pType)) return *f;
  task.setpTypeID(qint16(std::get<qint64>(pType)));
  const auto state = readInteger(record, "UpDateState", INT32_MIN, INT32_MAX);
  if (auto f = std::get_if<Failure>(&state)) return *f;
  task.setUpLoadState(qint32(std::get<qint64>(state)));
  return task;
}

std::variant<QList<std::pair<const char*, QString>>, Failure> recordValues(const MessionInfo& task) {
  // A file number the service handed out is never negative; such a task would be registered as
  // a file nobody holds.
  if (task.FID() < 0) return kBadArgument;
  QString lock;
  // An empty lock value is stored as empty text without calling protect, so a task without a lock
  // can be written even when protection would fail.
  if (!task.FLockValue().isEmpty()) {
    const auto protectedForm = DataProtect::protect(task.FLockValue());
    if (!protectedForm) return Failure{QStringLiteral("无法保护加锁密码（无法读取或建立保护密钥）"), 5};
    lock = *protectedForm;
  }
  // The names are string literals, so the pointers stay valid however long the caller keeps the
  // list.
  QList<std::pair<const char*, QString>> values = {
      {"FID", QString::number(task.FID())},
      {"LocalFile", task.LocalFile()},
      {"RemoteFileName", task.RemoteFileName()},
      {"Content", task.Content()},
      {"FileLockType", QString::number(task.FLockType())},
      {"FETag", task.FETag()},
      {"FileLockValue", lock},
      {"mTypeID", QString::number(task.mTypeID())},
      {"pTypeID", QString::number(task.pTypeID())},
      {"UpDateState", QString::number(task.UpLoadState())},
  };
  // One unfit value refuses the whole record, before the caller has any values to write.
  for (const auto& [name, value] : values) {
    if (!isXmlText(value)) return kBadArgument;
  }
  return values;
}

std::optional<bool> runnableByDigits(xmlNode* record) {
  bool undecided = false;
  for (xmlNode* c = record->children; c; c = c->next) {
    if (!isElement(c, "UpDateState")) continue;
    const QByteArray text = contentOf(c);
    // XPath trims only these; plain digits are decided here, anything else by XPath itself.
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from] == ' ' || text[from] == '\t' || text[from] == '\r' || text[from] == '\n')) ++from;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t' || text[to - 1] == '\r' || text[to - 1] == '\n'))
      --to;
    const QByteArrayView digits = QByteArrayView(text).sliced(from, to - from);
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
      undecided = true;
      continue;
    }
    qsizetype lead = 0;
    while (lead + 1 < digits.size() && digits[lead] == '0') ++lead;
    // One state other than 3 is enough, whatever the others are.
    if (digits.sliced(lead) != QByteArrayView("3")) return true;
  }
  if (undecided) return std::nullopt;
  return false;
}

bool runnable(xmlDoc* doc, xmlNode* record) {
  if (const std::optional<bool> decided = runnableByDigits(record)) return *decided;
  // Every plain state is 3: the expression decides over the others.
  std::unique_ptr<xmlXPathContext, XPathContextFree> ctx(xmlXPathNewContext(doc));
  if (!ctx) return false;
  ctx->node = record;
  std::unique_ptr<xmlXPathObject, XPathObjectFree> result(xmlXPathEvalExpression(X("UpDateState!=3"), ctx.get()));
  return result && xmlXPathCastToBoolean(result.get());
}

namespace {

// What a record's application pointer holds: one of these, or nothing when not known.
char gRunnable, gNotRunnable;

}  // namespace

bool runnableRecord(xmlDoc* doc, xmlNode* node) {
  // Only records are marked, so a mark answers without a look at the node's name.
  if (node->_private == &gRunnable) return true;
  if (node->_private == &gNotRunnable || !isElement(node, "Mession")) return false;
  const bool answer = runnable(doc, node);
  keepRunnable(node, answer);
  return answer;
}

void keepRunnable(xmlNode* record, bool runnable) { record->_private = runnable ? &gRunnable : &gNotRunnable; }

void forgetRunnable(xmlNode* record) { record->_private = nullptr; }

}  // namespace TaskStore
