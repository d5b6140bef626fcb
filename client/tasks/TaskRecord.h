#pragma once

#include <QSet>
#include <QString>

// What the runner knows of a task beyond its store record: which local file it was sending,
// where, and whether the service has registered it. Kept beside the task store, one small file
// per tag under "MessionData.xml.records/", written whole and atomically (mode 0600), so the
// store itself keeps exactly the fields its other readers expect.
class TaskRecord {
 public:
  // The record of the tag in the default store's folder; an empty record when there is none.
  static TaskRecord load(const QString& tag);
  // Where records live for the store at storePath.
  static QString folderFor(const QString& storePath);
  // Removes what no stored task speaks for: records of tags the store does not hold (the process
  // ended between the store's write and the record's removal, or the task was removed) and what
  // an interrupted save left. Only while no run is sending, so under the run lock.
  static void removeOrphans(const QSet<QString>& storedTags);

  bool exists() const { return exists_; }
  // True when the record says this task was sending exactly this local file (same length and
  // modification time) to this remote path.
  bool sendingOf(const QString& localFile, const QString& remotePath) const;
  bool registered() const { return registered_; }
  // True once a registration was sent whose answer may not have arrived: the service may hold
  // the file without the client knowing.
  bool registrationSent() const { return registrationSent_; }
  // The remote path of the latest sending; "" when none was noted.
  const QString& remotePath() const { return remote_; }

  // Notes that the local file goes to remotePath now; false when it could not be written.
  bool noteSending(const QString& localFile, const QString& remotePath);
  // Notes, before the request leaves, that a registration is on its way.
  bool noteRegistrationSent();
  // Notes that the service registered the file.
  bool noteRegistered();
  // Forgets the record (the task left the store).
  void remove() const;

 private:
  bool save() const;
  QString path() const;

  QString tag_;
  bool exists_ = false;
  QString remote_;
  qint64 size_ = -1;
  qint64 modifiedMs_ = 0;
  bool registered_ = false;
  bool registrationSent_ = false;
};
