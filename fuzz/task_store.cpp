// The task store reads a file that anyone may have edited or damaged: every operation must hold
// on any bytes.
#include <cstddef>
#include <cstdlib>
#include <cstdint>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "client/tasks/MessionStore.h"
#include "client/tasks/UpQuerer.h"

namespace {

// Set up on the first call and kept for the whole run. The process id in the name keeps fuzzers
// running side by side out of each other's files.
const QString& folder() {
  static const QString path = [] {
    const QString p = QDir::tempPath() + QStringLiteral("/veltro-fuzz-task-store-") +
                      QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(p);
    // atexit takes a plain function, so the lambda cannot capture p. It builds the path again
    // because the static is already destroyed when this handler runs.
    std::atexit([] {
      QDir(QDir::tempPath() + QStringLiteral("/veltro-fuzz-task-store-") +
           QString::number(QCoreApplication::applicationPid()))
          .removeRecursively();
    });
    // Set before the first store is constructed, so a lookup through XDG_CONFIG_HOME lands in the
    // scratch folder.
    qputenv("XDG_CONFIG_HOME", (p + QStringLiteral("/config")).toUtf8());
    return p;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString path = folder() + QStringLiteral("/MessionData.xml");
  {
    // The inner block ends the QFile's life, which flushes and closes it before the store is given
    // the path.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  const MessionStore store(path);
  const QString tag = QStringLiteral("0123456789abcdef0123456789abcdef");
  (void)store.getNext();
  (void)store.getMession(tag);
  const QStringList lines = store.RefreshMession();
  for (const QString& line : lines) (void)store.getMession(MessionStore::tagOfListLine(line));
  MessionInfo task;
  task.setLocalFile(QStringLiteral("/f/x.bin"));
  // The same tag as in the lookup above, so that saving, adding, finding and deleting meet on one
  // key.
  task.setFETag(tag);
  task.setUpLoadState(2);
  (void)store.SaveMession(task);
  (void)store.AddMession(task);
  (void)store.getMession(tag);
  (void)store.Delete(tag);
  // Broken stores are kept aside; here they would only fill the disk.
  for (const QString& name : QDir(folder()).entryList({QStringLiteral("MessionData.xml.broken-*")}, QDir::Files)) {
    QFile::remove(folder() + QLatin1Char('/') + name);
  }
  return 0;
}
