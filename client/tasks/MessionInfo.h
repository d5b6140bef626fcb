#pragma once

#include <QString>

// One upload task: the local file, its name on the FTP server, its tag (the key in the task
// store), categories, storage mode, description, the service's file number and the task state.
// The derived values are read from the file system on every call.
class MessionInfo {
 public:
  // 0 new; 2 transfer failed or stopped (resumed without asking); 3 excluded. No state 1.
  static constexpr qint32 kStateNew = 0;
  static constexpr qint32 kStateFailed = 2;
  static constexpr qint32 kStateExcluded = 3;

  qint32 FID() const { return FID_; }
  void setFID(qint32 value) { FID_ = value; }
  const QString& LocalFile() const { return LocalFile_; }
  // Also sets RemoteFileName to the file's name with its extension.
  void setLocalFile(const QString& path);
  const QString& RemoteFileName() const { return RemoteFileName_; }
  void setRemoteFileName(const QString& name) { RemoteFileName_ = name; }
  qint16 pTypeID() const { return pTypeID_; }
  void setpTypeID(qint16 value) { pTypeID_ = value; }
  qint16 mTypeID() const { return mTypeID_; }
  void setmTypeID(qint16 value) { mTypeID_ = value; }
  const QString& Content() const { return Content_; }
  void setContent(const QString& text) { Content_ = text; }
  const QString& FETag() const { return FETag_; }
  void setFETag(const QString& tag) { FETag_ = tag; }
  qint16 FLockType() const { return FLockType_; }
  void setFLockType(qint16 value) { FLockType_ = value; }
  const QString& FLockValue() const { return FLockValue_; }
  // The lock password is a secret from here on: it never reaches the run log.
  void setFLockValue(const QString& password);

  // The file's length when it exists and is below 2 GiB, else 0.
  qint32 FileSize() const;
  // A plain directory search: hidden files (names starting with ".") and anything that is not
  // a regular file count as missing.
  bool FileExists() const;
  // Name without folder and last extension; "" when the file is missing.
  QString FileName() const;
  // Text after the last "." of the name; "" when missing or without ".".
  QString FileExt() const;

  qint32 UpLoadState() const { return UpLoadState_; }
  void setUpLoadState(qint32 state) { UpLoadState_ = state; }

  // The registration body posted to NewFile.asp.
  QString getPostString() const;

  // Task store operations on this record (the default store in the program folder).
  bool Delete() const;
  bool AddMession() const;
  bool SaveMession() const;

  // Every member back to empty texts and zeros.
  void Init();

  // Every reason the run has against this task, each after CR LF; "" when it may run. The task
  // only judges: the caller asks the service about its tag (UpQuerer::CheckFileTag) and hands
  // the answer in, as the run does.
  QString ifCanAccept(const QString& tagAnswer) const;
  // The whole check in one call for a caller that holds no answer yet: asks about the tag first.
  // The run never uses it, so no task record sends a request in the middle of a run.
  QString ifCanAccept() const;

 private:
  qint32 FID_ = 0;
  QString LocalFile_;
  QString RemoteFileName_;
  qint16 pTypeID_ = 0;
  qint16 mTypeID_ = 0;
  QString Content_;
  QString FETag_;
  qint16 FLockType_ = 0;
  QString FLockValue_;
  qint32 UpLoadState_ = 0;
};
