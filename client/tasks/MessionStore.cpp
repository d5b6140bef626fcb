#include "client/tasks/MessionStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>
#include <utility>
#include <variant>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

#include "client/state/DataProtect.h"
#include "client/frontend/Frontend.h"
#include "client/state/Variable.h"
#include "platform/Charset.h"
#include "platform/Paths.h"

namespace {

// A failed step as the run log shows it: a description and a number.
struct Failure {
  QString description;
  int number = 0;
};

const Failure kRecordMissing{QStringLiteral("对象变量或 With 块变量未设置"), 91};
const Failure kTypeMismatch{QStringLiteral("类型不匹配"), 13};
const Failure kOverflow{QStringLiteral("溢出"), 6};
const Failure kBadArgument{QStringLiteral("无效的过程调用或参数"), 5};
const Failure kLockBusy{QStringLiteral("拒绝的权限"), 70};

// Another process (veltroctl beside the window client) may be inside an operation; they take
// milliseconds, so waiting this long means the other one hangs.
constexpr int kLockWaitMs = 15000;

const QString kMarkAdd = QStringLiteral("{MessionInfo.AddMession()}");
const QString kMarkSave = QStringLiteral("{MessionInfo.SaveMession()}");
const QString kMarkDelete = QStringLiteral("{MessionInfo.Delete()}");
const QString kMarkNext = QStringLiteral("{UpQuerer.getNext()}");
const QString kMarkRefresh = QStringLiteral("{UpQuerer.RefreshMession()}:");
const QString kMarkLoad = QStringLiteral("{MessionStore.load()}");

QString markGet(const QString& tag) { return QStringLiteral("{UpQuerer.getMession(\"") + tag + QStringLiteral("\")}"); }

void logFailure(const QString& mark, const Failure& failure) {
  Variable::WriteLog(mark + QStringLiteral("%1 错误 %2"), {failure.description, QString::number(failure.number)});
}

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

struct XPathContextFree {
  void operator()(xmlXPathContext* ctx) const { xmlXPathFreeContext(ctx); }
};
struct XPathObjectFree {
  void operator()(xmlXPathObject* obj) const { xmlXPathFreeObject(obj); }
};

void initLibxml() {
  static const bool done = [] {
    xmlInitParser();
    return true;
  }();
  (void)done;
}

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

QString fromXml(const xmlChar* text) { return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString(); }

// The declared encoding decides how the bytes are read. The GB2312 label of our own files is
// read as code page 936, its superset, so a store written byte-wise in that code page reads too.
const char* readEncodingFor(const QByteArray& bytes) {
  return Charset::xmlDeclaredEncoding(bytes) == Charset::Encoding::Cp936 ? "CP936" : nullptr;
}

struct Parsed {
  Doc doc;
  QString error;  // the parser's message when doc is empty
};

Parsed parse(const QByteArray& bytes) {
  initLibxml();
  Parsed out;
  xmlParserCtxt* ctxt = xmlNewParserCtxt();
  if (!ctxt) {
    out.error = QStringLiteral("out of memory");
    return out;
  }
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  xmlDoc* doc = xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), nullptr, readEncodingFor(bytes), options);
  if (doc && !xmlDocGetRootElement(doc)) {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  if (doc) {
    out.doc.reset(doc);
  } else {
    const xmlError* e = xmlCtxtGetLastError(ctxt);
    out.error = e && e->message ? fromXml(X(e->message)).trimmed() : QStringLiteral("no document element");
    if (e) out.error += QStringLiteral(" (%1)").arg(e->code);
  }
  xmlFreeParserCtxt(ctxt);
  return out;
}

// XML 1.0 allows tab, line feed, carriage return and everything from space on, except the
// non-characters FFFE/FFFF and unpaired surrogates. Anything else would make the file unreadable.
bool isXmlText(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) return false;
    if (c == 0xFFFE || c == 0xFFFF) return false;
    if (QChar::isHighSurrogate(c)) {
      if (i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode())) return false;
      ++i;
    } else if (QChar::isLowSurrogate(c)) {
      return false;
    }
  }
  return true;
}

xmlNode* childElement(xmlNode* parent, const char* name) {
  for (xmlNode* n = parent->children; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, X(name))) return n;
  }
  return nullptr;
}

void setText(xmlNode* node, const QString& text) {
  xmlNodeSetContent(node, nullptr);
  const QByteArray utf8 = text.toUtf8();
  xmlNodeAddContentLen(node, X(utf8.constData()), int(utf8.size()));
}

std::variant<qint64, Failure> readInteger(xmlNode* record, const char* name, qint64 min, qint64 max) {
  xmlNode* node = childElement(record, name);
  if (!node) return kRecordMissing;
  xmlChar* raw = xmlNodeGetContent(node);
  const QString text = fromXml(raw).trimmed();
  xmlFree(raw);
  static const QRegularExpression whole(QStringLiteral("^[-+]?\\d+$"));
  if (!whole.match(text).hasMatch()) return kTypeMismatch;
  bool ok = false;
  const qint64 value = text.toLongLong(&ok, 10);
  if (!ok || value < min || value > max) return kOverflow;
  return value;
}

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
  const auto fid = readInteger(record, "FID", INT32_MIN, INT32_MAX);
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

// The ten stored values of a record, in the order they are written.
std::variant<QList<std::pair<const char*, QString>>, Failure> recordValues(const MessionInfo& task) {
  QString lock;
  if (!task.FLockValue().isEmpty()) {
    const auto protectedForm = DataProtect::protect(task.FLockValue());
    if (!protectedForm) return Failure{QStringLiteral("无法保护加锁密码（无法读取或建立保护密钥）"), 5};
    lock = *protectedForm;
  }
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
  for (const auto& [name, value] : values) {
    if (!isXmlText(value)) return kBadArgument;
  }
  return values;
}

// Which version of the file a parsed document is: a writer replaces the file (a new inode) or
// changes its size or times.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  timespec changed{};

  static std::optional<FileIdentity> of(const struct stat& st) {
    return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  }
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

std::optional<FileIdentity> identityOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  return FileIdentity::of(st);
}

// The parsed store is kept between operations, so a read is a search and not a parse of the
// whole file. It is used only while the file is still the version it was parsed from (checked
// under the store's lock); any other writer makes the next operation read the file again.
//
// A file changed in place within the file system's clock tick keeps its times and, if its size
// stays, looks the same; so while the file is that young the bytes it had are kept too and
// compared (a read, no parse) before the document is trusted.
struct KeptStore {
  Doc doc;
  FileIdentity identity;
  bool young = false;
  QByteArray bytes;  // the file's bytes while young
  // The encoded text of each child of the document element as the last save wrote it: a save
  // encodes only the records changed since. An entry goes when its node changes or is freed.
  std::unordered_map<const xmlNode*, QByteArray> childText;
};

// Far beyond the file system's clock tick.
constexpr qint64 kYoungNs = 200LL * 1000 * 1000;

bool isYoung(const FileIdentity& identity) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1000000000LL + t.tv_nsec; };
  return ns(now) - std::max(ns(identity.modified), ns(identity.changed)) < kYoungNs;
}

std::map<QString, KeptStore>& keptStores() {
  static std::map<QString, KeptStore> kept;
  return kept;
}

// Removals made with Write::Soon that the file does not show yet, per store. The kept document
// always shows them; a document read again from the file gets them applied again.
struct WaitingRemovals {
  QStringList tags;
  std::vector<std::function<void()>> onWritten;
  QDeadlineTimer due{QDeadlineTimer::Forever};  // when they must be in the file
};

std::map<QString, WaitingRemovals>& waitingRemovals() {
  static std::map<QString, WaitingRemovals> waiting;
  return waiting;
}

// A timer of the event loop writes them when nothing else does; without an event loop the next
// removal past the due time does (and the run's end, always).
void writeWhenDue(const QString& path, WaitingRemovals& w) {
  w.due = QDeadlineTimer(MessionStore::kWriteBehindMs);
  if (QCoreApplication* app = QCoreApplication::instance()) {
    QTimer::singleShot(MessionStore::kWriteBehindMs, app, [path] { MessionStore(path).flush(); });
  }
}

// Keeps other processes out of the store from load to save. A lock of the system on a file of
// its own: it ends with the process that holds it, so a crash never leaves the store locked.
class StoreLock {
 public:
  explicit StoreLock(const QString& path) : path_(QFile::encodeName(path)) {}
  ~StoreLock() { unlock(); }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  bool lock(int waitMs) {
    if (fd_ >= 0) return true;
    fd_ = ::open(path_.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return true;  // a folder without room for the lock file still works alone
    QDeadlineTimer deadline(waitMs);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return true;
      if (deadline.hasExpired()) {
        unlock();
        return false;
      }
      // Only while another process is inside an operation, which takes milliseconds.
      const timespec pause{0, 2 * 1000 * 1000};
      ::nanosleep(&pause, nullptr);
    }
    return true;
  }
  void unlock() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  QByteArray path_;
  int fd_ = -1;
};

// One operation on the store: holds its lock from load to save.
class Operation {
 public:
  explicit Operation(QString path) : path_(std::move(path)), lock_(path_ + QStringLiteral(".lock")) {}
  // The user hears of a recovered store only once the store is free again.
  ~Operation() {
    lock_.unlock();
    for (const auto& done : written_) done();
    if (!notice_.isEmpty()) frontend().notice(notice_);
  }

  // The loaded document, or null with failure() set.
  xmlDoc* load();
  bool save();
  // The record just removed from the document reaches the file when the removals waiting
  // before it are due (now, if they are).
  bool saveLater(const QString& tag, std::function<void()> onWritten);
  bool finishSave(const QList<QByteArrayView>& parts);
  // Runs once this operation ends, if its save succeeds.
  void whenWritten(std::function<void()> done) { pendingDone_.push_back(std::move(done)); }
  const Failure& failure() const { return failure_; }
  QString failureText() const { return failure_.description + QStringLiteral(" 错误 ") + QString::number(failure_.number); }

  xmlNode* root() const { return xmlDocGetRootElement(doc_); }
  // Every change to a record goes through these, so no encoded text outlives what it shows.
  void changed(const xmlNode* record);
  void remove(xmlNode* record);
  // The first record, in document order, as "Mession[FETag='tag']" selects it.
  xmlNode* recordByTag(const QString& tag) const;
  // The records "Mession[UpDateState!=3]" selects, in document order: the first, and the next
  // one after a record.
  xmlNode* firstRunnable() const;
  xmlNode* nextRunnable(xmlNode* after) const;

 private:
  xmlNode* runnableFrom(xmlNode* first) const;
  bool writeBytes(const QList<QByteArrayView>& parts);
  // The file's text from the kept encodings where the document has the plain shape the store
  // writes; false for any other shape, which the whole-document dump then writes.
  bool encodePlain(QByteArray* head, QByteArray* tail, QList<QByteArrayView>* records);
  bool startFresh();
  bool moveAside(const QString& reason);

  // Keeps the document for the next operation as the version of the file now on disk.
  void keep(Doc doc, const std::optional<FileIdentity>& identity, const QByteArray& bytes);
  void forget();

  QString path_;
  StoreLock lock_;
  xmlDoc* doc_ = nullptr;  // owned by the kept store
  Failure failure_;
  QString notice_;
  std::vector<std::function<void()>> pendingDone_;
  std::vector<std::function<void()>> written_;  // run after the lock is released
};

xmlDoc* Operation::load() {
  if (!lock_.lock(kLockWaitMs)) {
    failure_ = kLockBusy;
    return nullptr;
  }
  if (!QFileInfo::exists(path_)) {
    if (!startFresh()) return nullptr;
    Variable::WriteLog(kMarkLoad + QStringLiteral(" 任务列表文件不存在，已新建：%1"), {path_});
  }
  auto kept = keptStores().find(path_);
  if (kept != keptStores().end()) {
    KeptStore& k = kept->second;
    if (identityOf(path_) == std::optional(k.identity)) {
      if (!k.young) {
        doc_ = k.doc.get();
        return doc_;
      }
      QFile file(path_);
      if (file.open(QIODevice::ReadOnly) && file.readAll() == k.bytes) {
        if (!isYoung(k.identity)) {
          k.young = false;
          k.bytes = QByteArray();
        }
        doc_ = k.doc.get();
        return doc_;
      }
    }
    keptStores().erase(kept);
  }
  QFile file(path_);
  QString problem;
  if (file.open(QIODevice::ReadOnly)) {
    // The version read is the one the open file is, whatever happens to the path meanwhile.
    struct stat st {};
    const bool known = ::fstat(file.handle(), &st) == 0;
    const QByteArray bytes = file.readAll();
    if (file.error() == QFileDevice::NoError) {
      Parsed parsed = parse(bytes);
      if (parsed.doc) {
        keep(std::move(parsed.doc), known ? FileIdentity::of(st) : std::nullopt, bytes);
        return doc_;
      }
      problem = parsed.error;
    } else {
      problem = file.errorString();
    }
  } else {
    problem = file.errorString();
    // A store we may not read is not damaged: it stays where it is, untouched.
    if (::access(QFile::encodeName(path_).constData(), R_OK) != 0 && errno == EACCES) {
      failure_ = {QStringLiteral("拒绝的权限（任务列表文件无法读取：") + problem + QStringLiteral("）"), 70};
      return nullptr;
    }
  }
  file.close();
  if (!moveAside(problem)) return nullptr;
  keep(parse(MessionStore::templateBytes()).doc, identityOf(path_), MessionStore::templateBytes());
  return doc_;
}

void Operation::keep(Doc doc, const std::optional<FileIdentity>& identity, const QByteArray& bytes) {
  doc_ = doc.get();
  KeptStore& k = keptStores()[path_];
  k.doc = std::move(doc);
  // Without a version to check against it is used for this operation only.
  k.identity = identity.value_or(FileIdentity{});
  k.young = identity && isYoung(*identity);
  k.bytes = k.young ? bytes : QByteArray();
  k.childText.clear();
  // What this process removed and the file does not show yet stays removed.
  if (auto w = waitingRemovals().find(path_); w != waitingRemovals().end()) {
    for (const QString& tag : std::as_const(w->second.tags)) {
      if (xmlNode* record = recordByTag(tag)) remove(record);
    }
  }
}

bool Operation::saveLater(const QString& tag, std::function<void()> onWritten) {
  auto [w, fresh] = waitingRemovals().try_emplace(path_);
  w->second.tags << tag;
  if (onWritten) w->second.onWritten.push_back(std::move(onWritten));
  if (fresh) writeWhenDue(path_, w->second);
  if (!w->second.due.hasExpired() && QCoreApplication::instance()) return true;
  return save();
}

void Operation::changed(const xmlNode* record) {
  if (auto k = keptStores().find(path_); k != keptStores().end()) k->second.childText.erase(record);
}

void Operation::remove(xmlNode* record) {
  changed(record);
  xmlUnlinkNode(record);
  xmlFreeNode(record);
}

void Operation::forget() {
  keptStores().erase(path_);
  doc_ = nullptr;
}

bool Operation::startFresh() {
  const QByteArray bytes = MessionStore::templateBytes();
  return writeBytes({QByteArrayView(bytes)});
}

void xmlFreeFunc(xmlChar* memory) { xmlFree(memory); }

bool Operation::moveAside(const QString& reason) {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = path_ + QStringLiteral(".broken-") + stamp;
  for (int n = 2; QFileInfo::exists(aside); ++n) aside = path_ + QStringLiteral(".broken-") + stamp + QStringLiteral("-%1").arg(n);
  if (!QFile::rename(path_, aside)) {
    failure_ = {QStringLiteral("路径/文件访问错误（任务列表文件无法读取，也无法移开：") + reason + QStringLiteral("）"), 75};
    return false;
  }
  if (!startFresh()) return false;
  const QString name = QFileInfo(aside).fileName();
  Variable::WriteLog(kMarkLoad + QStringLiteral(" 任务列表文件无法读取（%1），已移到 %2，并新建了空的任务列表。"),
                     {reason, aside});
  notice_ = QStringLiteral("任务列表文件已损坏，无法读取。原文件已保存为 ") + name + QStringLiteral("，并新建了空的任务列表。");
  return true;
}

bool Operation::save() {
  QByteArray head, tail;
  QList<QByteArrayView> plain;
  if (encodePlain(&head, &tail, &plain)) {
    plain.prepend(QByteArrayView(head));
    plain.append(QByteArrayView(tail));
    return finishSave(plain);
  }
  xmlChar* memory = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc_, &memory, &size, "GB2312");
  if (!memory) {
    failure_ = {QStringLiteral("内存不足"), 7};
    forget();
    return false;
  }
  std::unique_ptr<xmlChar, decltype(&xmlFreeFunc)> owned(memory, &xmlFreeFunc);
  const QByteArrayView all(reinterpret_cast<const char*>(memory), size);
  // Line ends as the template has them: CR LF after the declaration and at the end. Written in
  // pieces around them, so a large store is not copied to change two bytes.
  QList<QByteArrayView> parts;
  qsizetype at = 0;
  if (const qsizetype end = all.indexOf("?>\n"); end >= 0) {
    parts << all.first(end) << QByteArrayView("?>\r\n");
    at = end + 3;
  }
  const QByteArrayView rest = all.sliced(at);
  const bool bareEnd = rest.endsWith('\n') && !rest.endsWith("\r\n") && !(rest.size() == 1 && at > 0 && all[at - 1] == '\r');
  if (bareEnd) parts << rest.chopped(1) << QByteArrayView("\r\n");
  else parts << rest;
  return finishSave(parts);
}

bool Operation::finishSave(const QList<QByteArrayView>& parts) {
  // No parse of the text as a check: the document came from a parse, and every value put into it
  // was checked to be XML text (what GB2312 cannot hold is written as a character reference).
  if (!writeBytes(parts)) {
    // The document holds a change the file does not: read the file again next time (removals
    // still waiting are applied to it again).
    forget();
    if (auto w = waitingRemovals().find(path_); w != waitingRemovals().end()) writeWhenDue(path_, w->second);
    return false;
  }
  if (auto w = waitingRemovals().find(path_); w != waitingRemovals().end()) {
    for (auto& done : w->second.onWritten) written_.push_back(std::move(done));
    waitingRemovals().erase(w);
  }
  for (auto& done : pendingDone_) written_.push_back(std::move(done));
  pendingDone_.clear();
  const auto identity = identityOf(path_);
  if (!identity) {
    forget();
    return true;
  }
  KeptStore& k = keptStores()[path_];
  k.identity = *identity;
  k.young = isYoung(*identity);
  k.bytes.clear();
  if (k.young) {
    for (const QByteArrayView part : parts) k.bytes.append(part);
  }
  return true;
}

bool isAscii(const xmlChar* text) {
  for (; *text; ++text) {
    if (*text >= 0x80) return false;
  }
  return true;
}

// The shape every store this program writes has: the declaration without "standalone", then the
// document element alone, without attributes or namespaces, under a plain name.
bool hasPlainShape(xmlDoc* doc, xmlNode* root) {
  return doc->version && xmlStrEqual(doc->version, X("1.0")) && doc->standalone != 0 && doc->standalone != 1 && !doc->intSubset &&
         !doc->extSubset && doc->children == root && doc->last == root && !root->properties && !root->nsDef &&
         !root->ns && isAscii(root->name);
}

struct XmlBufferFree {
  void operator()(xmlBuffer* b) const { xmlBufferFree(b); }
};

// What the whole-document dump writes, piece by piece: the declaration and the element's tags
// around its children, each child as libxml2 saves it with the GB2312 encoder (what GB2312
// cannot hold becomes a character reference, as in the dump), and the template's line ends.
bool Operation::encodePlain(QByteArray* head, QByteArray* tail, QList<QByteArrayView>* records) {
  xmlNode* element = root();
  auto kept = keptStores().find(path_);
  if (kept == keptStores().end() || kept->second.doc.get() != doc_ || !hasPlainShape(doc_, element)) return false;
  auto& texts = kept->second.childText;
  const QByteArray name(reinterpret_cast<const char*>(element->name));
  *head = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<" + name;
  if (!element->children) {
    *head += "/>\r\n";
    return true;
  }
  *head += ">";
  *tail = "</" + name + ">\r\n";
  // The children not encoded yet, into one buffer through one encoder.
  std::vector<std::pair<const xmlNode*, int>> fresh;
  std::unique_ptr<xmlBuffer, XmlBufferFree> buffer;
  xmlSaveCtxt* save = nullptr;
  for (xmlNode* child = element->children; child; child = child->next) {
    if (texts.count(child)) continue;
    if (!save) {
      buffer.reset(xmlBufferCreate());
      save = buffer ? xmlSaveToBuffer(buffer.get(), "GB2312", 0) : nullptr;
      if (!save) return false;
    }
    if (xmlSaveTree(save, child) < 0 || xmlSaveFlush(save) < 0) {
      xmlSaveClose(save);
      return false;
    }
    fresh.emplace_back(child, xmlBufferLength(buffer.get()));
  }
  if (save && xmlSaveClose(save) < 0) return false;
  int from = 0;
  for (const auto& [child, to] : fresh) {
    texts[child] = QByteArray(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())) + from, to - from);
    from = to;
  }
  for (xmlNode* child = element->children; child; child = child->next) *records << QByteArrayView(texts[child]);
  return true;
}

// The store holds the user's paths and protected lock passwords: private, whatever the umask.
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool Operation::writeBytes(const QList<QByteArrayView>& parts) {
  QSaveFile file(path_);
  bool ok = file.open(QIODevice::WriteOnly) && file.setPermissions(kPrivateFile);
  for (const QByteArrayView part : parts) ok = ok && file.write(part.data(), part.size()) == part.size();
  if (!ok || !file.commit()) {
    failure_ = {QStringLiteral("路径/文件访问错误（") + file.errorString() + QStringLiteral("）"), 75};
    file.cancelWriting();
    return false;
  }
  return true;
}

// The two selections walk the records themselves: an XPath evaluation per operation costs more
// than the rest of a read on a large store. What they match is exactly what the expressions do.
bool isElement(const xmlNode* n, const char* name) {
  return n->type == XML_ELEMENT_NODE && !n->ns && xmlStrEqual(n->name, X(name));
}

QByteArray contentOf(xmlNode* n) {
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
bool runnable(xmlDoc* doc, xmlNode* record) {
  for (xmlNode* c = record->children; c; c = c->next) {
    if (!isElement(c, "UpDateState")) continue;
    const QByteArray text = contentOf(c);
    // XPath trims only these; plain digits are decided here, anything else by XPath itself.
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from] == ' ' || text[from] == '\t' || text[from] == '\r' || text[from] == '\n')) ++from;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t' || text[to - 1] == '\r' || text[to - 1] == '\n')) --to;
    const QByteArrayView digits = QByteArrayView(text).sliced(from, to - from);
    if (!digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
      qsizetype lead = 0;
      while (lead + 1 < digits.size() && digits[lead] == '0') ++lead;
      if (digits.sliced(lead) != QByteArrayView("3")) return true;
      continue;
    }
    std::unique_ptr<xmlXPathContext, XPathContextFree> ctx(xmlXPathNewContext(doc));
    if (!ctx) continue;
    ctx->node = record;
    std::unique_ptr<xmlXPathObject, XPathObjectFree> result(xmlXPathEvalExpression(X("UpDateState!=3"), ctx.get()));
    if (result && xmlXPathCastToBoolean(result.get())) return true;
  }
  return false;
}

xmlNode* Operation::recordByTag(const QString& tag) const {
  const QByteArray wanted = tag.toUtf8();
  for (xmlNode* r = root()->children; r; r = r->next) {
    if (!isElement(r, "Mession")) continue;
    for (xmlNode* c = r->children; c; c = c->next) {
      if (isElement(c, "FETag") && contentOf(c) == wanted) return r;
    }
  }
  return nullptr;
}

xmlNode* Operation::firstRunnable() const { return runnableFrom(root()->children); }

xmlNode* Operation::nextRunnable(xmlNode* after) const { return runnableFrom(after->next); }

xmlNode* Operation::runnableFrom(xmlNode* first) const {
  for (xmlNode* r = first; r; r = r->next) {
    if (isElement(r, "Mession") && runnable(doc_, r)) return r;
  }
  return nullptr;
}

}  // namespace

const QString MessionStore::kFileName = QStringLiteral("MessionData.xml");

MessionStore::MessionStore(QString path) : path_(std::move(path)) {}

QString MessionStore::path() const { return path_.isEmpty() ? Paths::dataPath(kFileName) : path_; }

QByteArray MessionStore::templateBytes() {
  QFile resource(QStringLiteral(":/res/CUSTOM/106"));
  if (resource.open(QIODevice::ReadOnly)) return resource.readAll();
  return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root></root>\r\n");
}

bool MessionStore::isTag(const QString& text) {
  static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{32}$"));
  return hex.match(text).hasMatch();
}

QString MessionStore::tagOfListLine(const QString& line) {
  const qsizetype at = line.lastIndexOf(QLatin1Char('>'));
  return at < 0 ? QString() : line.mid(at + 1);
}

bool MessionStore::ensureExists() const {
  const QString file = path();
  if (QFileInfo::exists(file)) return true;
  QSaveFile out(file);
  const QByteArray bytes = templateBytes();
  return out.open(QIODevice::WriteOnly) && out.setPermissions(kPrivateFile) && out.write(bytes) == bytes.size() &&
         out.commit();
}

bool MessionStore::AddMession(const MessionInfo& task) const {
  if (!isTag(task.FETag())) {
    logFailure(kMarkAdd, kBadArgument);
    return false;
  }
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
  if (op.recordByTag(task.FETag())) return true;
  xmlNode* record = xmlNewChild(op.root(), nullptr, X("Mession"), nullptr);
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
  for (const auto& [name, value] : std::get<0>(values)) {
    xmlNode* child = childElement(record, name);
    if (!child) {
      logFailure(kMarkSave, kRecordMissing);
      return false;
    }
    children << child;
  }
  qsizetype at = 0;
  for (const auto& [name, value] : std::get<0>(values)) setText(children[at++], value);
  op.changed(record);
  if (!op.save()) {
    logFailure(kMarkSave, op.failure());
    return false;
  }
  return true;
}

bool MessionStore::Delete(const QString& tag, Write when, std::function<void()> onWritten) const {
  if (!isTag(tag)) return false;
  Operation op(path());
  if (!op.load()) return false;
  xmlNode* record = op.recordByTag(tag);
  if (!record) return false;
  op.remove(record);
  if (when == Write::Soon) {
    // A failed write keeps the removal waiting: it is tried again, and the list shows it.
    if (!op.saveLater(tag, std::move(onWritten))) logFailure(kMarkDelete, op.failure());
    return true;
  }
  if (onWritten) op.whenWritten(std::move(onWritten));
  if (!op.save()) {
    logFailure(kMarkDelete, op.failure());
    return false;
  }
  return true;
}

bool MessionStore::flush() const {
  const QString file = path();
  if (!waitingRemovals().count(file)) return true;
  Operation op(file);
  if (!op.load() || !op.save()) {
    logFailure(kMarkDelete, op.failure());
    if (auto w = waitingRemovals().find(file); w != waitingRemovals().end()) writeWhenDue(file, w->second);
    return false;
  }
  return true;
}

namespace {

void setProblem(QString* out, const QString& text) {
  if (out) *out = text;
}

}  // namespace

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
    const QString tag = std::holds_alternative<QString>(tagText) ? std::get<QString>(tagText) : QString();
    if (passedOver.contains(tag)) continue;
    auto task = readRecord(record);
    if (auto f = std::get_if<Failure>(&task)) {
      logFailure(kMarkNext, *f);
      setProblem(problem, f->description + QStringLiteral(" 错误 ") + QString::number(f->number));
      if (badTag) *badTag = tag;
      return std::nullopt;
    }
    return std::get<MessionInfo>(std::move(task));
  }
  return std::nullopt;
}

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
    const auto number = readInteger(n, "UpDateState", INT32_MIN, INT32_MAX);
    if (const qint64* value = std::get_if<qint64>(&number)) {
      state = QString::number(*value);
    } else {
      logFailure(kMarkRefresh, std::get<Failure>(number));
    }
    lines << QString::number(lines.size()) + QLatin1Char('(') + state + QStringLiteral(")\t") +
                 std::get<QString>(name) + QStringLiteral("\t\t>") + std::get<QString>(tag);
  }
  return lines;
}
