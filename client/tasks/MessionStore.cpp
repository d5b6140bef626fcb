/*
 * Keeps the upload tasks as records of one XML file and adds, changes, removes, picks or lists
 * them. Work on the records goes through an Operation built for the path: its load() must succeed
 * before a node is touched, and a change is handed on by save() or saveLater(). A MessionStore
 * holds nothing but its path, so one can be made for a single call. Removals still waiting to be
 * written are found by path in waitingRemovals(), which lets a later object flush what an earlier
 * one left.
 */
#include "client/tasks/MessionStore.h"

#include <algorithm>
#include <utility>
#include <variant>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "client/state/Variable.h"
#include "client/tasks/MessionStoreOperation.h"
#include "client/tasks/MessionStoreRecord.h"
#include "client/tasks/MessionStoreWriteBehind.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"

// The store's interface over its parts: the record codec (MessionStoreRecord), the kept copy
// (MessionStoreKept), delayed removals (MessionStoreWriteBehind), one operation under the lock
// (MessionStoreOperation) and the file's text (MessionStoreEncoding).
using namespace TaskStore;

namespace {

// The mark at the head of a log entry tells which operation failed. Its class part is not
// MessionStore, so look for the method name when tracing an entry.
const QString kMarkAdd = QStringLiteral("{MessionInfo.AddMession()}");
const QString kMarkSave = QStringLiteral("{MessionInfo.SaveMession()}");
const QString kMarkDelete = QStringLiteral("{MessionInfo.Delete()}");
const QString kMarkNext = QStringLiteral("{UpQuerer.getNext()}");
const QString kMarkRefresh = QStringLiteral("{UpQuerer.RefreshMession()}:");

QString markGet(const QString& tag) { return QStringLiteral("{UpQuerer.getMession(\"") + tag + QStringLiteral("\")}"); }

void logFailure(const QString& mark, const Failure& failure) {
  Variable::WriteLog(mark + QStringLiteral("%1 错误 %2"), {failure.description, QString::number(failure.number)});
}

void setProblem(QString* out, const QString& text) {
  if (out) *out = text;
}

}  // namespace

const QString MessionStore::kFileName = QStringLiteral("MessionData.xml");

MessionStore::MessionStore(QString path) : path_(std::move(path)) {}

// The default is worked out on each call, not in the constructor.
QString MessionStore::path() const { return path_.isEmpty() ? Paths::dataPath(kFileName) : path_; }

// When the resource cannot be opened, a document with an empty root serves instead, which is a
// store without tasks.
QByteArray MessionStore::templateBytes() {
  QFile resource(QStringLiteral(":/res/CUSTOM/106"));
  if (resource.open(QIODevice::ReadOnly)) return resource.readAll();
  return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root></root>\r\n");
}

// Tested here before each lookup by tag, so other text is never searched for in the store.
bool MessionStore::isTag(const QString& text) {
  static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{32}$"));
  return hex.match(text).hasMatch();
}

// Undoes the line format of RefreshMession(): "0(2)\ta.zip\t\t>TAG" gives "TAG". The last ">"
// counts, so one inside the file name does no harm. A line without ">" gives an empty text.
QString MessionStore::tagOfListLine(const QString& line) {
  const qsizetype at = line.lastIndexOf(QLatin1Char('>'));
  return at < 0 ? QString() : line.mid(at + 1);
}

// An existing file is left alone whatever it holds; only a missing one is written from the
// template.
bool MessionStore::ensureExists() const {
  const QString file = path();
  if (QFileInfo::exists(file)) return true;
  return bool(SaveFile::replace(file, templateBytes(), kStoreAccess));
}

bool MessionStore::AddMession(const MessionInfo& task) const {
  if (!isTag(task.FETag())) {
    logFailure(kMarkAdd, kBadArgument);
    return false;
  }
  // Converted before the store is opened, so a task that cannot be written down fails without
  // touching the file.
  const auto values = recordValues(task);
  if (auto f = std::get_if<Failure>(&values)) {
    logFailure(kMarkAdd, *f);
    return false;
  }
  Operation op(path());
  if (!op.load()) {
    logFailure(kMarkAdd, op.failure());
    return false;
  }
  // Adding a tag twice counts as success, but the stored record keeps its old values; new ones
  // need SaveMession().
  if (op.recordByTag(task.FETag())) return true;
  xmlNode* record = xmlNewChild(op.root(), nullptr, X("Mession"), nullptr);
  // The elements are created empty and filled by setText(), because xmlNewChild() would take an
  // "&" in its content for the start of an entity.
  for (const auto& [name, value] : std::get<0>(values)) setText(xmlNewChild(record, nullptr, X(name), nullptr), value);
  if (!op.save()) {
    logFailure(kMarkAdd, op.failure());
    return false;
  }
  return true;
}

bool MessionStore::SaveMession(const MessionInfo& task) const {
  const auto values = recordValues(task);
  if (auto f = std::get_if<Failure>(&values)) {
    logFailure(kMarkSave, *f);
    return false;
  }
  Operation op(path());
  if (!op.load()) {
    logFailure(kMarkSave, op.failure());
    return false;
  }
  xmlNode* record = isTag(task.FETag()) ? op.recordByTag(task.FETag()) : nullptr;
  if (!record) {
    logFailure(kMarkSave, kRecordMissing);
    return false;
  }
  // A damaged record is not patched by appending what it lacks: that would put its elements out
  // of order. It is reported, and the file stays as it is.
  QList<xmlNode*> children;
  // All elements are found before the first text is changed, so a record that lacks its last
  // element is not left half updated.
  for (const auto& [name, value] : std::get<0>(values)) {
    xmlNode* child = childElement(record, name);
    if (!child) {
      logFailure(kMarkSave, kRecordMissing);
      return false;
    }
    children << child;
  }
  // Pairs each value with its element by position, which holds because both loops walk the same
  // list in the same order.
  qsizetype at = 0;
  for (const auto& [name, value] : std::get<0>(values)) setText(children[at++], value);
  op.changed(record);
  if (!op.save()) {
    logFailure(kMarkSave, op.failure());
    return false;
  }
  return true;
}

// A malformed tag, a store that does not load and an unknown tag all give false without a log
// entry, and onWritten is then not used.
bool MessionStore::Delete(const QString& tag, Write when, std::function<void()> onWritten) const {
  if (!isTag(tag)) return false;
  Operation op(path());
  if (!op.load()) return false;
  xmlNode* record = op.recordByTag(tag);
  if (!record) return false;
  op.remove(record);
  // Here true means that the removal was accepted, not that the file already shows it. A caller
  // that depends on the file must use onWritten, as MessionGO does for the task's record.
  if (when == Write::Soon) {
    // A failed write keeps the removal waiting: it is tried again, and the list shows it.
    if (!op.saveLater(tag, std::move(onWritten))) logFailure(kMarkDelete, op.failure());
    return true;
  }
  // Handed over before the save whose success it waits for.
  if (onWritten) op.whenWritten(std::move(onWritten));
  if (!op.save()) {
    logFailure(kMarkDelete, op.failure());
    return false;
  }
  return true;
}

bool MessionStore::flush() const {
  const QString file = path();
  // With nothing waiting for this path the file is not even opened.
  if (!waitingRemovals().count(file)) return true;
  Operation op(file);
  if (!op.load()) {
    logFailure(kMarkDelete, op.failure());
    // save() is not reached on this path, so the next try has to be arranged here.
    retryWriteLater(file, op.failureText());
    return false;
  }
  if (!op.save()) {
    logFailure(kMarkDelete, op.failure());  // the save itself arranged the next try
    return false;
  }
  return true;
}

int MessionStore::writeBehindMsFor(qint64 fileBytes) {
  // Multiplying first keeps parts of a second: half of kWriteBehindBytesPerSecond gives 500 ms,
  // not 0. The result is then held between kWriteBehindMs and one minute, so 90 times that
  // constant gives 90000 ms, cut to 60000. A negative size counts as 0.
  const qint64 scaled = std::max<qint64>(fileBytes, 0) * 1000 / kWriteBehindBytesPerSecond;
  return int(std::clamp<qint64>(scaled, kWriteBehindMs, 60 * 1000));
}

// Stays empty until a waiting removal has failed kWriteAttempts times, so a brief failure does not
// stop a run, which asks here before each task.
QString MessionStore::writeProblem() const {
  const auto w = waitingRemovals().find(path());
  if (w == waitingRemovals().end() || w->second.failedWrites < kWriteAttempts) return {};
  return w->second.problem;
}

// An empty result has three meanings: no problem text means no task is left, a problem alone means
// the store did not load, and a problem with badTag means one record is damaged.
// MessionGO::takeNext() depends on telling them apart.
std::optional<MessionInfo> MessionStore::getNext(const QSet<QString>& passedOver, QString* problem,
                                                 std::optional<QString>* badTag) const {
  setProblem(problem, {});
  if (badTag) badTag->reset();
  Operation op(path());
  if (!op.load()) {
    logFailure(kMarkNext, op.failure());
    setProblem(problem, op.failureText());
    return std::nullopt;
  }
  for (xmlNode* record = op.firstRunnable(); record; record = op.nextRunnable(record)) {
    const auto tagText = readText(record, "FETag");
    // A record whose tag cannot be read goes by the empty text. Once a caller has put that into
    // passedOver, all such records are skipped and the search gets past them.
    const QString tag = std::holds_alternative<QString>(tagText) ? std::get<QString>(tagText) : QString();
    if (passedOver.contains(tag)) continue;
    auto task = readRecord(record);
    if (auto f = std::get_if<Failure>(&task)) {
      logFailure(kMarkNext, *f);
      setProblem(problem, f->description + QStringLiteral(" 错误 ") + QString::number(f->number));
      if (badTag) *badTag = tag;
      // The search ends at the damaged record instead of moving on; the caller adds badTag to
      // passedOver and asks again.
      return std::nullopt;
    }
    return std::get<MessionInfo>(std::move(task));
  }
  return std::nullopt;
}

// A malformed or unknown tag gives nothing silently; a failed load or a damaged record is logged
// too.
std::optional<MessionInfo> MessionStore::getMession(const QString& tag) const {
  if (!isTag(tag)) return std::nullopt;
  Operation op(path());
  if (!op.load()) {
    logFailure(markGet(tag), op.failure());
    return std::nullopt;
  }
  xmlNode* record = op.recordByTag(tag);
  if (!record) return std::nullopt;
  auto task = readRecord(record);
  if (auto f = std::get_if<Failure>(&task)) {
    logFailure(markGet(tag), *f);
    return std::nullopt;
  }
  return std::get<MessionInfo>(std::move(task));
}

// An empty set can also mean that the store did not load, so a caller that removes things on the
// strength of it must check problem first.
QSet<QString> MessionStore::tags(QString* problem) const {
  QSet<QString> found;
  setProblem(problem, {});
  Operation op(path());
  if (!op.load()) {
    setProblem(problem, op.failureText());
    return found;
  }
  for (xmlNode* r = op.root()->children; r; r = r->next) {
    if (!isElement(r, "Mession")) continue;
    // Only FETag is looked at, so a record damaged elsewhere still counts as stored and its
    // TaskRecord is not cleared away as an orphan.
    for (xmlNode* c = r->children; c; c = c->next) {
      if (isElement(c, "FETag")) found << QString::fromUtf8(contentOf(c));
    }
  }
  return found;
}

QStringList MessionStore::RefreshMession(QString* problem) const {
  QStringList lines;
  setProblem(problem, {});
  Operation op(path());
  if (!op.load()) {
    logFailure(kMarkRefresh, op.failure());
    setProblem(problem, op.failureText());
    return lines;
  }
  for (xmlNode* n = op.root()->children; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    const auto name = readText(n, "RemoteFileName");
    const auto tag = readText(n, "FETag");
    const auto stateText = readText(n, "UpDateState");
    if (std::holds_alternative<Failure>(name) || std::holds_alternative<Failure>(tag) ||
        std::holds_alternative<Failure>(stateText)) {
      // One damaged record must not hide the others.
      logFailure(kMarkRefresh, kRecordMissing);
      continue;
    }
    QString state = std::get<QString>(stateText).trimmed();
    // A state that is no integer is logged, but the line still appears with the raw text in place
    // of the number.
    const auto number = readInteger(n, "UpDateState", INT32_MIN, INT32_MAX);
    if (const qint64* value = std::get_if<qint64>(&number)) {
      state = QString::number(*value);
    } else {
      logFailure(kMarkRefresh, std::get<Failure>(number));
    }
    // The number counts the lines listed so far, from 0, so a skipped record leaves no gap. The
    // tag must stay last, behind ">", because tagOfListLine() cuts it out there.
    lines << QString::number(lines.size()) + QLatin1Char('(') + state + QStringLiteral(")\t") +
                 std::get<QString>(name) + QStringLiteral("\t\t>") + std::get<QString>(tag);
  }
  return lines;
}
