/*
 * Remembers, in a small text file per tag, how far the upload of a task got, so that a later run
 * can tell whether it would continue the same sending. load fills a record from that file; each
 * note method changes the members and writes the whole record again through save. sendingOf
 * compares the noted size and modification time with the file as it is now. Every path is derived
 * from the default store.
 */
#include "client/tasks/TaskRecord.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "client/state/Variable.h"
#include "client/tasks/MessionStore.h"
#include "platform/MakeFolder.h"
#include "platform/SaveFile.h"

namespace {

// A size of -1 stands for no regular file, which keeps it apart from an empty file of size 0.
struct Fingerprint {
  qint64 size = -1;
  qint64 modifiedMs = 0;
};

Fingerprint fingerprintOf(const QString& localFile) {
  const QFileInfo info(localFile);
  if (!info.isFile()) return {};
  return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

}  // namespace

QString TaskRecord::folderFor(const QString& storePath) { return storePath + QStringLiteral(".records"); }

void TaskRecord::removeOrphans(const QSet<QString>& storedTags) {
  QDir folder(folderFor(MessionStore().path()));
  // File names in this folder are the tags themselves, so a plain lookup decides. Hidden and
  // system entries are listed too, otherwise leftovers with such names would stay.
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (!storedTags.contains(name)) folder.remove(name);
  }
}

QString TaskRecord::path() const { return folderFor(MessionStore().path()) + QLatin1Char('/') + tag_; }

TaskRecord TaskRecord::load(const QString& tag) {
  TaskRecord record;
  record.tag_ = tag;
  // The tag becomes a file name, so it is checked before a path is built from it. The record
  // returned keeps the tag but does not exist.
  if (!MessionStore::isTag(tag)) return record;
  QFile file(record.path());
  if (!file.open(QIODevice::ReadOnly)) return record;
  // Lines "key=value"; a record that does not read whole counts as none.
  Fingerprint seen;
  // Becomes true only when a size line holds a number.
  bool sized = false;
  for (const QByteArray& line : file.readAll().split('\n')) {
    // Only the first "=" separates, so a remote path may contain more: "remote=/a=b" gives "/a=b".
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) continue;
    const QByteArray key = line.left(eq);
    const QByteArray value = line.mid(eq + 1);
    if (key == "remote") record.remote_ = QString::fromUtf8(value);
    else if (key == "size") seen.size = value.toLongLong(&sized);
    else if (key == "modified") seen.modifiedMs = value.toLongLong();
    else if (key == "registered") record.registered_ = value == "1";
    else if (key == "registering") record.registrationSent_ = value == "1";
  }
  record.exists_ = sized || record.registered_ || record.registrationSent_;
  record.size_ = seen.size;
  record.modifiedMs_ = seen.modifiedMs;
  return record;
}

bool TaskRecord::sendingOf(const QString& localFile, const QString& remotePath) const {
  // A sending noted while the local file was missing has size -1 and never matches, even if the
  // file is still missing.
  if (!exists_ || remote_ != remotePath || size_ < 0) return false;
  const Fingerprint now = fingerprintOf(localFile);
  return now.size == size_ && now.modifiedMs == modifiedMs_;
}

bool TaskRecord::noteSending(const QString& localFile, const QString& remotePath) {
  const Fingerprint now = fingerprintOf(localFile);
  remote_ = remotePath;
  size_ = now.size;
  modifiedMs_ = now.modifiedMs;
  // A new sending makes the earlier registration void, but registrationSent_ stays, so a
  // registration with an unknown outcome remains visible.
  registered_ = false;
  exists_ = true;
  return save();
}

bool TaskRecord::noteRegistrationSent() {
  registrationSent_ = true;
  exists_ = true;
  return save();
}

bool TaskRecord::noteRegistered() {
  registered_ = true;
  exists_ = true;
  return save();
}

// Deletes only the file; the members of this object keep their values.
void TaskRecord::remove() const {
  if (MessionStore::isTag(tag_)) QFile::remove(path());
}

bool TaskRecord::save() const {
  if (!MessionStore::isTag(tag_)) return false;
  const QString folder = QFileInfo(path()).absolutePath();
  if (!MakeFolder::make(folder, MakeFolder::Access::Private)) return false;
  ::chmod(QFile::encodeName(folder).constData(), 0700);
  // The keys must stay the ones load looks for, since load passes over unknown keys without a
  // report.
  const QByteArray bytes = "remote=" + remote_.toUtf8() + "\nsize=" + QByteArray::number(size_) +
                           "\nmodified=" + QByteArray::number(modifiedMs_) +
                           "\nregistered=" + (registered_ ? "1" : "0") +
                           "\nregistering=" + (registrationSent_ ? "1" : "0") + "\n";
  const SaveFile::Result saved = SaveFile::replace(path(), bytes, AtomicFile::Access::Private);
  if (!saved)
    Variable::WriteLog(QStringLiteral("{TaskRecord.save()} 无法写入任务记录：") + path() + QStringLiteral(" ") +
                       saved.problem);
  return saved.ok;
}
