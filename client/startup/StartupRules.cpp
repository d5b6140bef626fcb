/*
 * Answers the start-up questions from the folder path, the argument list, the run count and the
 * presence of two data files.
 */
#include "client/startup/StartupRules.h"

#include "client/tasks/UpQuerer.h"
#include "platform/Paths.h"

namespace StartupRules {

bool isTemporaryFolder(const QString& folder) {
  // The whole path is searched, so a parent folder counts too: "/srv/Templates/app" matches
  // through "temp".
  const QString lower = folder.toLower();
  return lower.contains(QLatin1String("temp")) || lower.contains(QLatin1String("tmp"));
}

bool isReinstall(const QStringList& commandLine) {
  return commandLine.join(QLatin1Char(' ')).toLower() == QLatin1String("reinstall");
}

bool agreementDue(int runningCount, const QStringList& commandLine) {
  // The files are looked up only when neither the count nor the arguments have decided.
  return runningCount == 0 || isReinstall(commandLine) ||
         !UpQuerer::HasFile(Paths::dataPath(QStringLiteral("MessionData.xml"))) ||
         !UpQuerer::HasFile(Paths::dataPath(QStringLiteral("cache/ubb.mht")));
}

}  // namespace StartupRules
