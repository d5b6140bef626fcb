#pragma once

#include <optional>

#include <QString>

#include "cli/ArgParser.h"

// The steps shared by veltroctl's task commands: add (the upload panel's and the submission's
// checks, then the store) and run (the upload runner to its end).
namespace Cli {

struct AddOptions {
  QString file;
  qint16 pTypeID = 0;
  qint16 mTypeID = 0;
  qint16 lockType = 0;  // 0 shared, 1 private, 2 locked
  bool lockPasswordStdin = false;
  QString description;
  bool yes = false;  // answers Yes to the empty-description question
};

inline constexpr const char* kAddUsage =
    "FILE --ptype ID --mtype ID [--mode shared|private|locked] [--lock-password-stdin] "
    "[--desc TEXT|--desc-file F] [--yes]";
inline constexpr const char* kRunUsage = "[--on-existing ask|overwrite|resume|cancel]";
// Their help lines.
inline constexpr const char* kAddOptions =
    "--ptype ID\tthe primary category (veltroctl categories)\n"
    "--mtype ID\tthe secondary category (veltroctl categories --ptype ID)\n"
    "--mode MODE\tshared (the default), private or locked\n"
    "--lock-password-stdin\tread the lock password of a locked file from stdin\n"
    "--desc TEXT\tthe description\n"
    "--desc-file F\tthe description from the file F\n"
    "--yes\tanswer yes to the question about an empty description";
inline constexpr const char* kRunOptions =
    "--on-existing WHAT\ta file already on the server: ask (the default), overwrite, resume or cancel";

// Takes add's options and its one FILE off the arguments; a problem is a usage error (the
// text goes to problem).
std::optional<AddOptions> takeAddOptions(ArgParser& parser, QString* problem);
// Takes run's options; the answers for the two questions about a file on the server.
std::optional<QString> takeRunOptions(ArgParser& parser, QString* problem);

// With a logged-in session: checks the file as the upload panel does, asks for the lock
// password, checks and stores the task as the submission does, prints its tag. Exit status.
int addTask(const AddOptions& options);
// With a logged-in session: runs the stored tasks, the status texts on stdout, a progress bar
// on stderr when it is a terminal. A task that fails ends the run (the next run resumes it).
// Exit 1 when any task ended excluded, missing, failed or stopped.
int runTasks(const QString& onExisting);

}  // namespace Cli
