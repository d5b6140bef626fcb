#pragma once

#include <QProcessEnvironment>
#include <QStringList>

// Runs the built veltroctl from the program folder of the build tree.
struct CtlResult {
  int status = -1;  // exit code; -1 when it crashed or did not end
  QString out;
  QString err;
};

CtlResult runVeltroctl(const QStringList& args, const QByteArray& input = {},
                       const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                       int timeoutMs = 60000);
