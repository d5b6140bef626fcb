#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <libxml/tree.h>

#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>

#include "client/tasks/MessionStoreKept.h"
#include "client/tasks/MessionStoreRecord.h"
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"

// One operation on the task store from load to save under the store's lock: the file read (or
// the kept document reused, or a damaged file moved aside), the records found, the file written.
namespace TaskStore {

class StoreText;

inline const Failure kLockBusy{QStringLiteral("拒绝的权限"), 70};
inline const QString kBusyNote = QStringLiteral("（任务列表正被另一个程序使用，请稍后再试）");

// The store holds the user's paths and protected lock passwords: private.
constexpr AtomicFile::Access kStoreAccess = AtomicFile::Access::Private;

// One operation on the store: holds its lock from load to save.
class Operation {
 public:
  explicit Operation(QString path)
      : path_(std::move(path)), lock_(QFile::encodeName(path_ + QStringLiteral(".lock")).toStdString()) {}
  // The user hears of a recovered store only once the store is free again.
  ~Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  // The loaded document, or null with failure() set.
  xmlDoc* load();
  bool save();
  // The record just removed from the document reaches the file when the removals waiting
  // before it are due (now, if they are).
  bool saveLater(const QString& tag, std::function<void()> onWritten);
  bool finishSave(const StoreText& text);
  // Runs once this operation ends, if its save succeeds.
  void whenWritten(std::function<void()> done) { pendingDone_.push_back(std::move(done)); }
  const Failure& failure() const { return failure_; }
  QString failureText() const {
    QString text = failure_.description + QStringLiteral(" 错误 ") + QString::number(failure_.number);
    // The lock's failure reads like a permission problem; the user needs to know the store is busy.
    if (failure_.number == kLockBusy.number && failure_.description == kLockBusy.description) text += kBusyNote;
    return text;
  }

  xmlNode* root() const { return xmlDocGetRootElement(doc_); }
  // Every change to a record goes through these, so no encoded text outlives what it shows.
  void changed(xmlNode* record);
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
  bool startFresh();
  bool moveAside(const QString& reason);

  // Keeps the document for the next operation as the version of the file now on disk.
  void keep(Doc doc, const std::optional<FileIdentity>& identity, const QByteArray& bytes);
  void forget();

  QString path_;
  FileLock lock_;
  xmlDoc* doc_ = nullptr;  // owned by the kept store
  Failure failure_;
  QString notice_;
  std::vector<std::function<void()>> pendingDone_;
  std::vector<std::function<void()>> written_;  // run after the lock is released
};

}  // namespace TaskStore
