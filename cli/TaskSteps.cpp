/*
 * Checks the options of the task commands, stores a task and runs the stored ones. addTask passes
 * the file through pickFile, chooseStorageMode and submit; runTasks drives a MessionGO until GO
 * returns. Questions raised on the way go to the shared frontend(), which addTask replaces for a
 * time and both functions can load with answers beforehand. During a run the runner's signals
 * print the status and count outcomes, while a timer draws the bar and a pipe carries Ctrl-C.
 */
#include "cli/TaskSteps.h"

#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTimer>

#include "cli/Command.h"
#include "cli/TerminalFrontend.h"
#include "client/digest/DigestServerInstall.h"
#include "client/ftp/ftpCtrl.h"
#include "client/service/SubM.h"
#include "client/frontend/Frontend.h"
#include "client/tasks/MessionGO.h"
#include "client/tasks/MessionStore.h"
#include "client/tasks/UploadChecks.h"
#include "platform/Cp936.h"

namespace Cli {

namespace {

const QString kEmptyDescriptionQuestion = QStringLiteral("不填写任何简介信息");

// "32767" passes; "-1", "32768" and "12a" give nullopt instead of a wrapped or zero ID.
std::optional<qint16> categoryId(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  if (!ok || value < 0 || value > 32767) return std::nullopt;
  return qint16(value);
}

// A description file in UTF-8, or in code page 936 when it is not valid UTF-8.
std::optional<QString> readDescription(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = f.readAll();
  // Stateless makes a sequence cut off at the end of the file count as an error instead of being
  // kept for a later call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  // hasError() has to be asked after the result has become a QString, because decode() does its
  // work at that conversion.
  if (utf8.hasError()) text = Cp936::decode(bytes);
  return text;
}

// nullopt means the input ended before any character; an empty line gives an empty string. The CR
// of a CRLF line is dropped so that it does not become part of the password.
std::optional<QString> readStdinLine() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  QString text = QString::fromStdString(line);
  if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
  return text;
}

TerminalFrontend* terminal() { return dynamic_cast<TerminalFrontend*>(&frontend()); }

// The lock password comes from stdin or a prompt without echo instead of the terminal's echoing
// input box; every other question goes to the terminal.
class LockPasswordSource final : public Frontend {
 public:
  // terminal_ is bound to the current frontend before setFrontend replaces it, and the destructor
  // puts that one back, so two such objects must be nested.
  explicit LockPasswordSource(bool fromStdin) : terminal_(frontend()), fromStdin_(fromStdin) { setFrontend(this); }
  ~LockPasswordSource() override { setFrontend(&terminal_); }
  LockPasswordSource(const LockPasswordSource&) = delete;
  LockPasswordSource& operator=(const LockPasswordSource&) = delete;

  MsgAnswer messageBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override {
    return terminal_.messageBox(text, title, icon, buttons);
  }
  void notice(const QString& text) override { terminal_.notice(text); }
  std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& initial) override {
    if (prompt != UploadChecks::kLockPrompt) return terminal_.inputBox(prompt, title, initial);
    return fromStdin_ ? readStdinLine() : readSecretLine(prompt + QStringLiteral(": "));
  }
  void statusBanner(const QString& text) override { terminal_.statusBanner(text); }
  void openAddress(const QUrl& address) override { terminal_.openAddress(address); }

 private:
  Frontend& terminal_;
  bool fromStdin_;
};

// Ctrl-C stops the run the way the stop button does: the task is saved for a later resume.
class StopOnInterrupt {
 public:
  // Little is allowed inside a signal handler, so it writes one byte to a pipe and the notifier
  // picks that up in the event loop, where printing and Abort() can run. If the pipe cannot be
  // made, notifier_ stays null and SIGINT keeps its former handling.
  explicit StopOnInterrupt(MessionGO& runner) {
    if (::pipe(fds_) != 0) return;
    writeEnd() = fds_[1];
    notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this, &runner] {
      char byte;
      (void)!::read(fds_[0], &byte, 1);
      err() << Qt::endl << "veltroctl: stopping" << Qt::endl;
      runner.Abort();
    });
    struct sigaction action {};
    action.sa_handler = &StopOnInterrupt::onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &previous_);
  }
  ~StopOnInterrupt() {
    // Null when there is nothing to undo. Otherwise the old handler comes back first, so that no
    // signal writes to the pipe while it is taken down, and the notifier goes before its
    // descriptor is closed.
    if (!notifier_) return;
    ::sigaction(SIGINT, &previous_, nullptr);
    writeEnd() = -1;
    notifier_.reset();
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  StopOnInterrupt(const StopOnInterrupt&) = delete;
  StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

 private:
  // Static because a signal handler gets no object; this allows one live instance at a time.
  static int& writeEnd() {
    static int fd = -1;
    return fd;
  }
  static void onSignal(int) {
    const int fd = writeEnd();
    if (fd >= 0) (void)!::write(fd, "x", 1);
  }

  int fds_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction previous_ {};
};

// One line on stderr, redrawn in place: sent and total size, percent, speed, a bar.
class ProgressBar {
 public:
  explicit ProgressBar(const MessionGO& runner) : runner_(runner) {
    // Without a terminal on stderr the timer does not start, so nothing is drawn and clear() has
    // no effect.
    active_ = ::isatty(STDERR_FILENO);
    if (!active_) return;
    timer_.setInterval(200);
    QObject::connect(&timer_, &QTimer::timeout, [this] { draw(); });
    timer_.start();
  }
  ~ProgressBar() { clear(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Before a status line, so that it does not land inside the bar.
  void clear() {
    if (!active_ || !shown_) return;
    err() << "\r\033[K" << Qt::flush;
    shown_ = false;
  }

 private:
  void draw() {
    // The size check also keeps the divisions below from dividing by zero.
    if (!runner_.UpLoading() || runner_.FileSize() <= 0) return;
    const qint64 total = runner_.FileSize();
    const qint64 sent = std::clamp<qint64>(qint64(runner_.SendBytes()) - 1, 0, total);
    // A count that went down is treated like a new name. The current count becomes the base, so
    // bytes that were there before the clock started do not raise the speed.
    if (runner_.FileName() != name_ || sent < lastSent_) {  // a new task: the clock starts again
      name_ = runner_.FileName();
      clock_.start();
      startSent_ = sent;
    }
    lastSent_ = sent;
    // The speed is an average since the clock started: from 1000000 to 3000000 bytes in 2000 ms is
    // 2000000 * 1000 / 2000 = 1000000 bytes per second.
    const qint64 elapsed = clock_.elapsed();
    // The first look at a task only starts its clock.
    const QString speed = elapsed < 100 ? QStringLiteral("--")
                                        : SubM::FormatSize(double(sent - startSent_) * 1000.0 / double(elapsed), 1);
    const double percent = 100.0 * double(sent) / double(total);
    constexpr int kWidth = 30;
    // Rounded down: 50 of 200 bytes give 30 * 50 / 200 = 7 marks and 23 dashes beside 25.0%. sent
    // is clamped to total, so neither length is negative.
    const int filled = int(kWidth * sent / total);
    const QString bar = QString(filled, QLatin1Char('#')) + QString(kWidth - filled, QLatin1Char('-'));
    err() << "\r\033[K" << QStringLiteral("%1%").arg(percent, 5, 'f', 1) << "  " << SubM::FormatSize(double(sent), 1)
          << " / " << SubM::FormatSize(double(total), 1) << "  " << speed << "/s  [" << bar << "] " << name_
          << Qt::flush;
    shown_ = true;
  }

  const MessionGO& runner_;
  QTimer timer_;
  QElapsedTimer clock_;
  QString name_;
  qint64 startSent_ = 0;
  qint64 lastSent_ = 0;
  bool active_ = false;
  bool shown_ = false;
};

}  // namespace

std::optional<AddOptions> takeAddOptions(ArgParser& parser, QString* problem) {
  AddOptions options;
  const auto ptype = parser.option(QStringLiteral("ptype"));
  const auto mtype = parser.option(QStringLiteral("mtype"));
  const QString mode = parser.option(QStringLiteral("mode")).value_or(QStringLiteral("shared"));
  options.lockPasswordStdin = parser.flag(QStringLiteral("lock-password-stdin"));
  const auto desc = parser.option(QStringLiteral("desc"));
  const auto descFile = parser.option(QStringLiteral("desc-file"));
  options.yes = parser.flag(QStringLiteral("yes"));
  const QStringList files = parser.positional();
  if (parser.hasError()) {
    *problem = parser.error();
    return std::nullopt;
  }
  if (files.size() != 1) {
    *problem = QStringLiteral("give exactly one FILE");
    return std::nullopt;
  }
  // An absolute path keeps its meaning when a later command starts in another directory.
  options.file = QFileInfo(files.first()).absoluteFilePath();
  // A missing option and a bad number both become nullopt, so one message covers them.
  const auto p = ptype ? categoryId(*ptype) : std::nullopt;
  const auto m = mtype ? categoryId(*mtype) : std::nullopt;
  if (!p || !m) {
    *problem = QStringLiteral("--ptype and --mtype need category numbers (veltroctl categories lists them)");
    return std::nullopt;
  }
  options.pTypeID = *p;
  options.mTypeID = *m;
  if (mode == QLatin1String("shared")) options.lockType = 0;
  else if (mode == QLatin1String("private")) options.lockType = 1;
  else if (mode == QLatin1String("locked")) options.lockType = 2;
  else {
    *problem = QStringLiteral("--mode must be shared, private or locked");
    return std::nullopt;
  }
  if (options.lockPasswordStdin && options.lockType != 2) {
    *problem = QStringLiteral("--lock-password-stdin needs --mode locked");
    return std::nullopt;
  }
  if (desc && descFile) {
    *problem = QStringLiteral("give --desc or --desc-file, not both");
    return std::nullopt;
  }
  if (desc) options.description = *desc;
  if (descFile) {
    const auto text = readDescription(*descFile);
    if (!text) {
      *problem = QStringLiteral("cannot read ") + *descFile;
      return std::nullopt;
    }
    options.description = *text;
  }
  return options;
}

std::optional<QString> takeRunOptions(ArgParser& parser, QString* problem) {
  const QString answer = parser.option(QStringLiteral("on-existing")).value_or(QStringLiteral("ask"));
  // runTasks compares the same spellings, so a new answer has to be added in both places.
  for (const char* known : {"ask", "overwrite", "resume", "cancel"}) {
    if (answer == QLatin1String(known)) return answer;
  }
  *problem = QStringLiteral("--on-existing must be ask, overwrite, resume or cancel");
  return std::nullopt;
}

int addTask(const AddOptions& options) {
  MessionStore().ensureExists();
  // A failed installation is reported but does not end the command; pickFile still decides about
  // the file.
  if (!DigestServerInstall::ensureAnswering(options.file)) {
    err() << "veltroctl: the digest server could not be installed into " << DigestServerInstall::installedPath()
          << Qt::endl;
  }

  MessionInfo task;
  if (UploadChecks::pickFile(task, options.file) != UploadChecks::PickResult::Accepted) return Exit::Failed;

  {
    // This object must be gone before terminal() is called below: while it is installed, the cast
    // there gives null and the preset answers would be skipped.
    const LockPasswordSource lockPassword(options.lockPasswordStdin);
    if (UploadChecks::chooseStorageMode(task, options.lockType) != options.lockType) {
      err() << "veltroctl: no lock password; the file is stored shared" << Qt::endl;
    }
  }
  task.setpTypeID(options.pTypeID);
  task.setmTypeID(options.mTypeID);
  task.setContent(options.description);

  if (TerminalFrontend* t = terminal()) {
    // Without --yes and without a person at the terminal the answer is No, so a script does not
    // wait for one; a person is asked.
    if (options.yes) t->presetAnswer(kEmptyDescriptionQuestion, MsgAnswer::Yes);
    else if (!TerminalFrontend::interactive()) t->presetAnswer(kEmptyDescriptionQuestion, MsgAnswer::No);
  }
  switch (UploadChecks::submit(task)) {
    case UploadChecks::SubmitResult::Stored: out() << task.FETag() << Qt::endl; return Exit::Success;
    case UploadChecks::SubmitResult::NotStored:
      err() << "veltroctl: the task could not be stored (see the run log in " << MessionStore().path() << "'s folder)"
            << Qt::endl;
      return Exit::Failed;
    case UploadChecks::SubmitResult::Refused: break;
  }
  return Exit::Failed;
}

int runTasks(const QString& onExisting) {
  MessionStore().ensureExists();
  if (TerminalFrontend* t = terminal()) {
    // "ask" matches no branch and presets nothing, which leaves both questions open.
    if (onExisting == QLatin1String("overwrite")) {
      t->presetAnswer(ftpCtrl::kRemoteLargerQuestion, MsgAnswer::Ok);
      t->presetAnswer(ftpCtrl::kSameNameQuestion, MsgAnswer::Yes);
    } else if (onExisting == QLatin1String("resume")) {
      // A larger file on the server cannot be resumed: it is kept.
      t->presetAnswer(ftpCtrl::kRemoteLargerQuestion, MsgAnswer::Cancel);
      t->presetAnswer(ftpCtrl::kSameNameQuestion, MsgAnswer::No);
    } else if (onExisting == QLatin1String("cancel")) {
      t->presetAnswer(ftpCtrl::kRemoteLargerQuestion, MsgAnswer::Cancel);
      t->presetAnswer(ftpCtrl::kSameNameQuestion, MsgAnswer::Cancel);
    }
  }

  MessionGO runner;
  runner.setRetryFailedTasks(false);  // a script gets its answer now instead of retries
  // Declared after runner, so the bar and the interrupt handler, which refer to it, are destroyed
  // first.
  ProgressBar progress(runner);
  StopOnInterrupt stop(runner);
  int registered = 0;
  int unsuccessful = 0;
  QObject::connect(&runner, &MessionGO::StutesChange, [&progress](const QString& text) {
    progress.clear();
    out() << TerminalFrontend::shown(text) << Qt::endl;
  });
  QObject::connect(&runner, &MessionGO::FileUpLoadFinished, [&] {
    // None is left out of both counts; an outcome without a case of its own counts as
    // unsuccessful.
    switch (runner.lastOutcome()) {
      case MessionGO::Outcome::Registered: ++registered; break;
      case MessionGO::Outcome::None: break;
      default: ++unsuccessful; break;
    }
  });
  // The connections come first because the counts are built from signals sent during this call.
  // The bar's timer and the Ctrl-C notifier need an event loop running on this thread meanwhile.
  runner.GO();
  progress.clear();
  if (registered + unsuccessful > 0) {
    err() << "veltroctl: " << registered << " registered, " << unsuccessful << " not" << Qt::endl;
  }
  // With nothing counted there is no summary and the result is Success; 3 registered and 1 not
  // gives Failed.
  return unsuccessful > 0 ? Exit::Failed : Exit::Success;
}

}  // namespace Cli
