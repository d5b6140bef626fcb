/*
 * Parses the agreement resource into display parts and carries out its two outcomes against one
 * stored count. Accepting saves the count plus one first, then starts the digest server install,
 * then writes the support files and shortcuts; each result goes into one report, and a failed step
 * does not stop the next. Refusing stores zero again.
 */
#include "client/install/Agreement.h"

#include <cmath>

#include <QCoreApplication>
#include <QFile>

#include "client/digest/DigestServerInstall.h"
#include "client/install/Module1.h"
#include "client/state/UserSettings.h"
#include "platform/Paths.h"

namespace Agreement {

namespace {

const QString kSection = QStringLiteral("Main");
const QString kKey = QStringLiteral("RunningCount");

void yieldToEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

}  // namespace

QString text() {
  QFile resource(QStringLiteral(":/res/TEXT/agreement.txt"));
  if (!resource.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(resource.readAll());
}

Content content() {
  Content parts;
  QStringList lines = text().split(u'\n');
  for (QString& line : lines) line = line.trimmed();
  int paragraph = 0;  // 0 title block, 1 welcome, then consequences
  for (const QString& line : lines) {
    if (line.isEmpty()) {
      // A blank line ends the title block only once a slogan is read, and the welcome only once it
      // has a line, so doubled blank lines skip no section.
      if (!parts.slogan.isEmpty()) paragraph = parts.welcome.isEmpty() ? 1 : 2;
      continue;
    }
    // Labels and rules are recognised in whichever paragraph they stand; the first bracketed line
    // is the accept label, a later one the refuse label.
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      (parts.acceptLabel.isEmpty() ? parts.acceptLabel : parts.refuseLabel) = line.mid(1, line.size() - 2);
    } else if (line.startsWith(QLatin1String("* "))) {
      parts.rules.append(line.mid(2));
    } else if (paragraph == 0) {
      (parts.title.isEmpty() ? parts.title : parts.slogan) = line;
    } else if (paragraph == 1) {
      parts.welcome.append(line);
    } else {
      parts.consequences.append(line);
    }
  }
  return parts;
}

double runningCount() {
  bool ok = false;
  const double count = UserSettings::GetSetting(kSection, kKey, QStringLiteral("0")).trimmed().toDouble(&ok);
  return ok && std::isfinite(count) ? count : 0;
}

QString countText(double count) {
  // Whole counts without a point or an exponent up to 15 digits.
  return QString::number(count, 'g', 15);
}

InstallReport accept() { return accept(runningCount()); }

InstallReport accept(double countReadAtStart) {
  InstallReport report;
  // A count of 0 at the start is stored as "1".
  const bool counted = UserSettings::SaveSetting(kSection, kKey, countText(countReadAtStart + 1));
  // The per-user settings store's file stands for the count in the report.
  report.add(Paths::configFolder() + QStringLiteral("/settings.ini"), counted);
  yieldToEvents();
  report.add(DigestServerInstall::installedPath(), DigestServerInstall::install(DigestServerInstall::Wait::No));
  yieldToEvents();
  report.add(Module1::InstallFiles());
  return report;
}

bool refuse() { return UserSettings::SaveSetting(kSection, kKey, QStringLiteral("0")); }

}  // namespace Agreement
