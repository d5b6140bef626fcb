#pragma once

#include <QString>
#include <QStringList>

// What an install step wrote and what it could not write, as full paths. The window client
// ignores it, as the install is silent there; veltroctl prints it.
struct InstallReport {
  QStringList written;
  QStringList failed;

  void add(const QString& path, bool ok) { (ok ? written : failed).append(path); }
  void add(const InstallReport& other) {
    written += other.written;
    failed += other.failed;
  }
  bool ok() const { return failed.isEmpty(); }
};
