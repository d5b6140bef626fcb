// Times the task store's operations on stores of 10, 100 and 1,000 tasks: AddMession of new
// tasks, getNext (the one runnable task is the last), getMession (the last tag) and Delete of the
// tasks just added. The peer is the floor of any store that rewrites its whole file:
// libxml2 parsing the same file and saving it again, timed in the same run. Prints key=value
// lines for bench/store.
#include <chrono>
#include <cstdio>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include "client/tasks/MessionStore.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

MessionInfo makeTask(int i, qint32 state) {
  MessionInfo t;
  t.setLocalFile(QStringLiteral("/home/user/下载/资料 %1/第%1集 高清 1080p.mkv").arg(i));
  t.setFETag(QUuid::createUuid().toString(QUuid::Id128));
  t.setContent(QString(20, QChar(u'好')) + QStringLiteral(" 一段介绍文字，包含片名、年份和说明。") + QString::number(i));
  t.setpTypeID(2);
  t.setmTypeID(201);
  t.setUpLoadState(state);
  return t;
}

template <typename F>
double timeEach(int repeats, F&& step) {
  const auto start = Clock::now();
  for (int r = 0; r < repeats; ++r) step(r);
  return ms(Clock::now() - start) / repeats;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int repeats = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 20;
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());

  for (int size : {10, 100, 1000}) {
    const QString path = dir.filePath(QStringLiteral("store-%1.xml").arg(size));
    const MessionStore store(path);
    store.ensureExists();
    MessionInfo last;
    for (int i = 0; i < size; ++i) {
      last = makeTask(i, i + 1 == size ? 2 : 3);  // only the last one is runnable
      if (!store.AddMession(last)) return 1;
    }
    const double bytes = double(QFile(path).size());

    // Adds of new tasks (the store grows by a few), then the deletes of the same tasks.
    QList<MessionInfo> extras;
    for (int r = 0; r < repeats; ++r) extras << makeTask(100000 + r, 0);
    const double add = timeEach(repeats, [&](int r) { store.AddMession(extras[r]); });
    const double next = timeEach(repeats, [&](int) {
      if (!store.getNext()) std::abort();
    });
    const double get = timeEach(repeats, [&](int) {
      if (!store.getMession(last.FETag())) std::abort();
    });
    const double del = timeEach(repeats, [&](int r) { store.Delete(extras[r].FETag()); });
    const double peer = timeEach(repeats, [&](int) {
      xmlDoc* doc = xmlReadFile(QFile::encodeName(path).constData(), nullptr, XML_PARSE_NONET);
      xmlSaveFileEnc(QFile::encodeName(path + QStringLiteral(".peer")).constData(), doc, "GB2312");
      xmlFreeDoc(doc);
    });
    std::printf("tasks_%d_bytes=%.0f\n", size, bytes);
    std::printf("tasks_%d_add_ms=%.3f\ntasks_%d_next_ms=%.3f\ntasks_%d_get_ms=%.3f\ntasks_%d_delete_ms=%.3f\n", size, add,
                size, next, size, get, size, del);
    std::printf("tasks_%d_peer_ms=%.3f\n", size, peer);
  }
  return 0;
}
