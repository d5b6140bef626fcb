#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include "client/tasks/MessionInfo.h"

// The task store "MessionData.xml": one "Mession" element per task below the document element,
// keyed by the file tag, in the order the tasks were added. The parsed file is kept between
// operations and read again whenever another writer changed it (checked under the store's lock);
// an operation that changes something writes the file whole again (temporary file and rename),
// so a crash never leaves half a store. The file is saved in GB2312; characters outside it are written as
// numeric references. Lock passwords are kept protected for this user.
//
// The upload run removes each task it registered with Write::Soon: the list in this process
// loses it at once, the file within kWriteBehindMs (longer for a large store, see
// writeBehindMsFor) together with the removals after it (and always by the end of the run), so a
// run over many small files does not rewrite a large file once per file. Only that removal waits: should the process
// die first, the task comes back with its record saying it was registered, and the next run removes it without sending
// or registering it again.
//
// A store that is not well-formed (or cannot be read for a reason other than permissions) is
// moved aside as
// "MessionData.xml.broken-<date-time>" and a fresh one is started (the user is told, the run log
// says so); a missing store is started from the template.
class MessionStore {
 public:
  static const QString kFileName;

  // Empty path: the program folder's store, looked up at each operation.
  explicit MessionStore(QString path = {});

  QString path() const;

  // The empty store: declaration, "<root></root>", CR LF after each (56 bytes).
  static QByteArray templateBytes();
  // A tag that may be used in a selection: exactly 32 hexadecimal digits.
  static bool isTag(const QString& text);
  // The tag of a task-list line: the text after its last ">" (a tag never holds one, a file
  // name may).
  static QString tagOfListLine(const QString& line);

  // Writes the template when the file is missing; an existing file is never touched.
  bool ensureExists() const;

  // Adds the record unless its tag is stored. False when nothing could be stored.
  bool AddMession(const MessionInfo& task) const;
  // Writes every field of the record into the stored record with its tag.
  bool SaveMession(const MessionInfo& task) const;
  enum class Write { Now, Soon };
  static constexpr int kWriteBehindMs = 1000;
  // A large store waits longer, so that removals never rewrite more than this many bytes a
  // second and a run's cost stays linear in its tasks (the task records keep it crash-safe).
  static constexpr qint64 kWriteBehindBytesPerSecond = 256 * 1024;
  static int writeBehindMsFor(qint64 fileBytes);

  // Removes the stored record with the tag; an unknown tag leaves the file untouched. True
  // when a record was removed. With Write::Soon the file follows later and onWritten runs once
  // it no longer holds the record; with Write::Now it runs before Delete returns.
  bool Delete(const QString& tag, Write when = Write::Now, std::function<void()> onWritten = {}) const;
  // Writes the removals still waiting for the file. False when they could not be written yet
  // (the run log says why; they are tried again later).
  bool flush() const;
  // A write of the waiting removals that fails is tried again kWriteAttempts times in all, one
  // kWriteRetryMs apart; after that this says why, until a write succeeds ("" meanwhile).
  static constexpr int kWriteAttempts = 5;
  static constexpr int kWriteRetryMs = 1000;
  QString writeProblem() const;
  // The first stored task whose state is not 3 and whose tag is not passed over. When the store
  // cannot be locked or read, or that record cannot be read, nothing is returned and problem
  // says why; badTag then holds the unreadable record's tag, and stays empty when the store itself
  // failed.
  std::optional<MessionInfo> getNext(const QSet<QString>& passedOver = {}, QString* problem = nullptr,
                                     std::optional<QString>* badTag = nullptr) const;
  // The stored task with the tag.
  std::optional<MessionInfo> getMession(const QString& tag) const;
  // The tags of every stored record, readable or not. A store that cannot be locked or read gives
  // none and problem says why.
  QSet<QString> tags(QString* problem = nullptr) const;
  // One line per stored task, in order: index "(" state ")" TAB name TAB TAB ">" tag. A store that
  // cannot be locked or read gives no lines and problem says why.
  QStringList RefreshMession(QString* problem = nullptr) const;

 private:
  QString path_;
};
