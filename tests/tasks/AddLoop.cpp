// Adds tasks to a store until killed (or a bound is reached), printing each tag once its add
// has returned; every other round it also saves an earlier task with a new state.
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QUuid>

#include "client/tasks/MessionStore.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) return 2;
  const MessionStore store(QString::fromLocal8Bit(argv[1]));
  QRandomGenerator random(quint32(QString::fromLatin1(argv[2]).toUInt()));
  QElapsedTimer life;
  life.start();
  MessionInfo last;
  for (int i = 0; i < 100000 && life.elapsed() < 60000; ++i) {
    MessionInfo task;
    task.setLocalFile(QStringLiteral("/data/任务 %1.bin").arg(i));
    task.setFETag(QUuid::createUuid().toString(QUuid::Id128));
    task.setContent(QString(int(random.bounded(1500)), QChar(u'文')));
    task.setpTypeID(1);
    task.setmTypeID(101);
    if (!store.AddMession(task)) return 1;
    std::printf("%s\n", task.FETag().toLatin1().constData());
    std::fflush(stdout);
    if (i % 2 == 1 && !last.FETag().isEmpty()) {
      last.setUpLoadState(2);
      if (!store.SaveMession(last)) return 1;
    }
    last = task;
  }
  return 0;
}
