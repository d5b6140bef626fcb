/*
 * Helpers for tests that run programs and inspect the class registry. WindirScope points
 * VELTRO_WINDIR at a folder for its lifetime, and registry() reads the classes file from there.
 * The free functions start a program and collect its output, copy files, and tell whether a
 * library is loaded in this process.
 */
#include "tests/support/ComTestKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <dlfcn.h>

#include "platform/com/RegistryStore.h"

namespace ComTestKit {

WindirScope::WindirScope(const QString& folder)
    : folder_(folder), previous_(qgetenv("VELTRO_WINDIR")), hadPrevious_(qEnvironmentVariableIsSet("VELTRO_WINDIR")) {
  QDir().mkpath(folder_);
  qputenv("VELTRO_WINDIR", QFile::encodeName(folder_));
}

WindirScope::~WindirScope() {
  // The flag tells an unset variable from one set to an empty value, which qgetenv alone cannot
  // do.
  if (hadPrevious_) qputenv("VELTRO_WINDIR", previous_);
  else qunsetenv("VELTRO_WINDIR");
}

Com::RegistryFile WindirScope::registry() const {
  // If the file cannot be read, the caller gets an empty registry and no error.
  return Com::RegistryStore(QFile::encodeName(classesFile()).toStdString()).read().value_or(Com::RegistryFile());
}

ProgramResult run(const QString& program, const QStringList& args, const QStringList& extraEnvironment,
                  const QString& workingFolder) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const QString& entry : extraEnvironment) {
    // The split is at the first equals sign, so "A=b=c" sets A to "b=c".
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    environment.insert(entry.left(eq), entry.mid(eq + 1));
  }
  process.setProcessEnvironment(environment);
  if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
  process.start(program, args);
  ProgramResult result;
  // This is also false when the program could not be started. The untouched result is returned
  // then, without output.
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return result;
  }
  // After a crash the exit code means nothing, so status keeps its initial value.
  if (process.exitStatus() == QProcess::NormalExit) result.status = process.exitCode();
  result.out = QString::fromUtf8(process.readAllStandardOutput());
  result.err = QString::fromUtf8(process.readAllStandardError());
  return result;
}

QString programFile(const QString& name) { return QStringLiteral(VELTRO_PROGRAM_DIR) + QLatin1Char('/') + name; }

bool copyFile(const QString& from, const QString& to) {
  QDir().mkpath(QFileInfo(to).absolutePath());
  // QFile::copy does not overwrite, so an old target has to go first.
  QFile::remove(to);
  return QFile::copy(from, to);
}

bool isLoaded(const QString& libraryPath) {
  // With RTLD_NOLOAD the library is not brought in by the question itself: a handle comes back
  // only if it is already loaded.
  void* handle = ::dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  ::dlclose(handle);  // NOLOAD still counts a reference
  return true;
}

}  // namespace ComTestKit
