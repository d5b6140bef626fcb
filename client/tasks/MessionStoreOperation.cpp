#include "client/tasks/MessionStoreOperation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include "client/frontend/Frontend.h"
#include "client/state/Variable.h"
#include "client/tasks/MessionStore.h"
#include "client/tasks/MessionStoreEncoding.h"
#include "client/tasks/MessionStoreWriteBehind.h"
#include "platform/SaveFile.h"

namespace TaskStore {

namespace {

// Another process (veltroctl beside the window client) may be inside an operation; they take
// milliseconds, so waiting this long means the other one hangs.
constexpr std::chrono::milliseconds kLockWait{15000};

const QString kMarkLoad = QStringLiteral("{MessionStore.load()}");

}  // namespace

// The user hears of a recovered store only once the store is free again.
Operation::~Operation() {
  lock_.unlock();
  for (const auto& done : written_) done();
  if (!notice_.isEmpty()) frontend().notice(notice_);
}

xmlDoc* Operation::load() {
  // Without a lock file or locks on this file system the store still works alone.
  if (lock_.lock(FileLock::Wait::upTo(kLockWait)) == FileLock::Result::Busy) {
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
      if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && fileHolds(file, k.bytes)) {
        if (!isYoung(k.identity)) {
          k.young = false;
          k.bytes.clear();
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
  k.bytes.clear();
  if (k.young) k.bytes = {bytes};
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
  if (fresh) writeWhenDue(path_, w->second, MessionStore::writeBehindMsFor(QFileInfo(path_).size()));
  if (!w->second.due.hasExpired() && QCoreApplication::instance()) return true;
  return save();
}

void Operation::changed(xmlNode* record) {
  forgetRunnable(record);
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

bool Operation::moveAside(const QString& reason) {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = path_ + QStringLiteral(".broken-") + stamp;
  for (int n = 2; QFileInfo::exists(aside); ++n)
    aside = path_ + QStringLiteral(".broken-") + stamp + QStringLiteral("-%1").arg(n);
  if (!QFile::rename(path_, aside)) {
    failure_ = {QStringLiteral("路径/文件访问错误（任务列表文件无法读取，也无法移开：") + reason + QStringLiteral("）"),
                75};
    return false;
  }
  if (!startFresh()) return false;
  const QString name = QFileInfo(aside).fileName();
  Variable::WriteLog(kMarkLoad + QStringLiteral(" 任务列表文件无法读取（%1），已移到 %2，并新建了空的任务列表。"),
                     {reason, aside});
  notice_ = QStringLiteral("任务列表文件已损坏，无法读取。原文件已保存为 ") + name +
            QStringLiteral("，并新建了空的任务列表。");
  return true;
}

bool Operation::save() {
  StoreText text;
  const auto kept = keptStores().find(path_);
  const bool plain =
      kept != keptStores().end() && kept->second.doc.get() == doc_ && text.encodePlain(doc_, kept->second.childText);
  if (!plain && !text.encodeWhole(doc_)) {
    failure_ = {QStringLiteral("内存不足"), 7};
    forget();
    return false;
  }
  return finishSave(text);
}

bool Operation::finishSave(const StoreText& text) {
  const QList<QByteArrayView>& parts = text.parts();
  // No parse of the text as a check: the document came from a parse, and every value put into it
  // was checked to be XML text (what GB2312 cannot hold is written as a character reference).
  if (!writeBytes(parts)) {
    // The document holds a change the file does not: read the file again next time (removals
    // still waiting are applied to it again).
    forget();
    retryWriteLater(path_, failureText());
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
  if (k.young) k.bytes = text.sharedParts();
  return true;
}

bool Operation::writeBytes(const QList<QByteArrayView>& parts) {
  const SaveFile::Result saved = SaveFile::replace(path_, parts, kStoreAccess);
  if (!saved) failure_ = {QStringLiteral("路径/文件访问错误（") + saved.problem + QStringLiteral("）"), 75};
  return saved.ok;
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
    if (runnableRecord(doc_, r)) return r;
  }
  return nullptr;
}

}  // namespace TaskStore
