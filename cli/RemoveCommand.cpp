#include "cli/ArgParser.h"
#include "cli/Command.h"
#include "client/tasks/MessionStore.h"
#include "client/tasks/UpQuerer.h"

namespace {

constexpr const char* kUsage = "remove TAG";

// Deletes a stored task, as the task list's delete button does.
int runRemove(const QStringList& args) {
  Cli::ArgParser parser(args);
  const QStringList tags = parser.positional();
  if (parser.hasError()) return Cli::usageError(kUsage, parser.error());
  if (tags.size() != 1) return Cli::usageError(kUsage, QStringLiteral("give exactly one TAG"));
  // A whole list line works too.
  const QString tag =
      tags.first().contains(QLatin1Char('>')) ? MessionStore::tagOfListLine(tags.first()) : tags.first();
  // A store that cannot be used (busy, unreadable) is said so, not taken for one without the task.
  QString problem;
  const QSet<QString> stored = MessionStore().tags(&problem);
  if (!problem.isEmpty()) {
    Cli::err() << "veltroctl: the task store cannot be used: " << problem << Qt::endl;
    return Cli::Exit::Failed;
  }
  const auto task = stored.contains(tag) ? UpQuerer::getMession(tag) : std::nullopt;
  if (!task) {
    Cli::err() << "veltroctl: no stored task with tag " << tag << Qt::endl;
    return Cli::Exit::Failed;
  }
  if (!task->Delete()) {
    Cli::err() << "veltroctl: the task could not be removed from the store (see the run log)" << Qt::endl;
    return Cli::Exit::Failed;
  }
  return Cli::Exit::Success;
}

const Cli::Registration registration("remove", kUsage, "deletes the stored task with the tag TAG", "", &runRemove);

}  // namespace
