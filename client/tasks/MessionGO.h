#pragma once

#include <optional>

#include <QObject>
#include <QSet>
#include <QString>

#include "client/ftp/ftpCtrl.h"
#include "client/tasks/MessionInfo.h"

// The upload runner: takes the next runnable task from the store, checks it again, sends its
// file into the user's folder on the FTP server (resuming a task that failed before), registers
// it with the service and goes on until no task is left or the run is stopped. It reports
// through StutesChange and FileUpLoadFinished. The run keeps its loop inside GO and yields to
// the event loop only while it waits, so Abort and a second GO can arrive meanwhile.
class MessionGO : public QObject {
  Q_OBJECT

 public:
  // How a task ended, for front ends that sum up a run.
  enum class Outcome { None, Registered, Excluded, Missing, Failed, Stopped };

  // A task that comes back at once after it failed (a service that keeps refusing its
  // registration, an FTP server that is down) waits this long first, doubling each time.
  static constexpr int kFirstRetryDelayMs = 5000;
  static constexpr int kMaxRetryDelayMs = 300000;

  explicit MessionGO(QObject* parent = nullptr);
  ~MessionGO() override;

  // Runs tasks until none is left or Abort, then tells RunEnded; returns at once when a run is
  // active.
  void GO();
  // Stops the run: a sending in progress fails at its next socket test.
  void Abort();

  // The FTP account: the session's, as the login's upload settings filled it.
  QString ServerIP() const;
  void setServerIP(const QString& host);
  quint16 ServerPort() const;
  void setServerPort(quint16 port);
  QString User() const;
  void setUser(const QString& user);
  QString PassWord() const;
  void setPassWord(const QString& password);

  // Progress of the current task.
  bool UpLoading() const { return Running_; }
  qint32 SendBytes() const { return SendBytes_; }
  const QString& FileName() const { return FileName_; }
  qint32 FileSize() const { return FileSize_; }
  const MessionInfo& CurrentTask() const { return CurrentTask_; }
  // How the task that raised the latest FileUpLoadFinished ended.
  Outcome lastOutcome() const { return lastOutcome_; }

  // Posts the current task's registration (SubM::NewFile); true only for status 200 and the
  // body "OK", else the refusal is kept for the status text.
  bool RegisterFile();

  void setRetryDelays(int firstMs, int maxMs);
  // A task that failed is passed over for the rest of the round so the tasks behind it run.
  // When only such tasks are left the run waits and tries them again (the default), or ends
  // (for front ends that report a run at once).
  void setRetryFailedTasks(bool retry) { retryFailedTasks_ = retry; }
  // The pause before the round-th retry in a row (from 0): first, doubled each round, at most max.
  static qint64 retryDelayMs(int round, int firstMs, int maxMs);

 signals:
  void StutesChange(const QString& StutesText);
  void FileUpLoadFinished();
  // A run started by GO is over (UpLoading() is false): the last status text came while it
  // was still running, so what shows the run's state is brought up to date here.
  void RunEnded();

 protected:
  // The existence test just before a sending. The checks before it already refuse a missing
  // file, so only a file removed in between gets here; tests stand in for that moment.
  virtual bool taskFileExists() const { return CurrentTask_.FileExists(); }
  // Removes the registered task from the store; tests stand in for a crash at that moment.
  virtual bool deleteRegisteredTask();

 private:
  enum class Step { Send, Register };

  // The body of GO: the run, under its lock.
  void runQueue();

  // Runs the current task from the sending or from the registration on, to its end.
  void runTask(Step from);
  void finish(Outcome outcome);
  // The wait before a task that failed is tried again; false when the run was stopped.
  bool waitBeforeRetry();
  // Takes the next task into CurrentTask_; false when the run is over.
  bool takeNext();
  // Opens the FTP connection and the user's folder for a sending.
  void openFtp();
  // Decides from the task's record whether the sending resumes what the server holds, and notes
  // the sending; true when the record was this task's own from before.
  bool prepareSending(bool* resume);
  // A sending that found a file of the same size it did not send: asks what to do with it.
  bool settleEqualFile();
  void onRegistered();
  enum class Registration { Done, Held, Failed, Stopped };
  // One registration attempt, asking the service first when an earlier one may have reached it.
  Registration attemptRegistration();
  // Before a registration whose outcome an earlier attempt left unknown (no answer, a reset, a
  // process that ended on the way): whether the service holds the tag already. Nothing when it
  // could not be asked.
  std::optional<bool> serviceHoldsTag();
  // Notes that the registration leaves now, trying a few times; false when it cannot be noted.
  bool noteRegistrationSent();
  // Ends the run because what keeps a task from being registered twice cannot be written.
  void stopUnwritable(const QString& problem);
  // Pauses while the run goes on; false when it was stopped meanwhile.
  bool pause(qint64 ms);
  // A sending the user stopped: the task's state, its message and its end.
  void reportStopped();
  QString remotePath() const;
  void onError(const QString& message);
  void onStateChanged(const QString& state);
  void onSendProcess(qint64 lByte);

  bool Running_ = false;
  bool sending_ = false;       // a sendfile of the current task is on the stack
  bool stopReported_ = false;  // Abort has reported that sending stopped
  MessionInfo CurrentTask_;
  qint32 SendBytes_ = 0;
  QString FileName_;
  qint32 FileSize_ = 0;
  qint64 sentLength_ = -1;  // the local file's length when its sending began
  ftpCtrl CFTP;

  int registrationAttempts_ = 0;
  int repeatedSendings_ = 0;
  Outcome lastOutcome_ = Outcome::None;

  QSet<QString> failedThisRound_;  // passed over until the next round
  QSet<QString> unreadable_;       // records that cannot be read: passed over for the whole run
  bool retryFailedTasks_ = true;
  QString lastRefusal_;  // the service's answer to the latest failed registration
  int retryRound_ = 0;   // rounds in a row without a registration
  int firstRetryDelayMs_ = kFirstRetryDelayMs;
  int maxRetryDelayMs_ = kMaxRetryDelayMs;
};
