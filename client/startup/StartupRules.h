#pragma once

#include <QString>
#include <QStringList>

// What the client decides at every start before any window shows: whether it runs from a
// temporary folder, and whether the agreement (and with it the install) is due.
namespace StartupRules {

// Shown when the program folder is a temporary one (typically an archive opened in place).
inline const QString kUnpackMessage = QStringLiteral("    请将所有文件解压后执行本程序。    ");

// The folder's path, lower-cased, holds "temp" or "tmp" anywhere ("Attempts" counts too).
bool isTemporaryFolder(const QString& folder);

// The whole command line (the arguments after the program's name, joined by one space) is
// "reinstall" in any letter case; "reinstall x" is not.
bool isReinstall(const QStringList& commandLine);

// The agreement is due when the count is the number 0, on "reinstall", or when the task store
// "MessionData.xml" or the editor page "cache/ubb.mht" is missing from the program folder.
bool agreementDue(double runningCount, const QStringList& commandLine);

}  // namespace StartupRules
