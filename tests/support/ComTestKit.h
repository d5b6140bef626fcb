#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/com/RegistryFile.h"

// Helpers for tests of the component layer and the servers built on it.
namespace ComTestKit {

// Points VELTRO_WINDIR at folder while it lives (created if missing), so registrations and
// look-ups use a registry file of the test's own.
class WindirScope {
 public:
  explicit WindirScope(const QString& folder);
  ~WindirScope();
  WindirScope(const WindirScope&) = delete;
  WindirScope& operator=(const WindirScope&) = delete;

  const QString& folder() const { return folder_; }
  QString classesFile() const { return folder_ + QStringLiteral("/classes.reg"); }
  // The registry file as it is on disk now (empty when missing or unreadable).
  Com::RegistryFile registry() const;

 private:
  QString folder_;
  QByteArray previous_;
  bool hadPrevious_;
};

struct ProgramResult {
  int status = -1;  // -1 when the program did not end normally
  QString out;
  QString err;
};

// Runs a program to its end (bounded) with the current environment plus extra "NAME=value"s.
ProgramResult run(const QString& program, const QStringList& args, const QStringList& extraEnvironment = {},
                  const QString& workingFolder = {});

// A deliverable of the built program folder.
QString programFile(const QString& name);

// Copies a file, creating the target's folders; false on any failure.
bool copyFile(const QString& from, const QString& to);

// Whether the process has this library loaded now.
bool isLoaded(const QString& libraryPath);

}  // namespace ComTestKit
