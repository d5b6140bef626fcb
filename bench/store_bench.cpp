// Times the task store on stores of N tasks against libxml2 peers in the same process, each
// repetition running ours and the peer's step back to back (which goes first alternates):
//   reads  (getNext, getMession)            vs  a parse of the file (what any reader must do once)
//   writes (SaveMession, AddMession, Delete) vs  a libxml2 save of the same document, and the
//                                                same save made durable (fsync, rename) as ours is
// and a run over all N tasks as the upload run drives the store when every task goes through
// (getNext, and Delete written soon, until none is left; the file written at the end), the same
// run paced (each task taking PACE ms in the event loop, as an upload would), and the first
// operation of a new process on an existing file against a libxml2 parse of it in a new process.
// Prints key=value lines for bench/store.
//   store_bench N REPEATS [run | paced PACE_MS [TASKS] | make FILE | first FILE | parse FILE]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include "client/tasks/MessionStore.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

MessionInfo makeTask(int i, qint32 state) {
  MessionInfo t;
  t.setLocalFile(QStringLiteral("/home/user/下载/资料 %1/第%1集 高清 1080p.mkv").arg(i));
  t.setFETag(QUuid::createUuid().toString(QUuid::Id128));
  t.setContent(QString(20, QChar(u'好')) + QStringLiteral(" 一段介绍文字，包含片名、年份和说明。") +
               QString::number(i));
  t.setpTypeID(2);
  t.setmTypeID(201);
  t.setUpLoadState(state);
  return t;
}

// A store of n tasks written in one go (adding them one by one would take n whole-file writes).
QList<MessionInfo> writeStore(const QString& path, int n, qint32 state) {
  QList<MessionInfo> tasks;
  xmlDoc* doc = xmlNewDoc(X("1.0"));
  xmlNode* root = xmlNewNode(nullptr, X("root"));
  xmlDocSetRootElement(doc, root);
  for (int i = 0; i < n; ++i) {
    const MessionInfo t = makeTask(i, state);
    tasks << t;
    xmlNode* r = xmlNewChild(root, nullptr, X("Mession"), nullptr);
    const std::pair<const char*, QString> fields[] = {{"FID", QString::number(t.FID())},
                                                      {"LocalFile", t.LocalFile()},
                                                      {"RemoteFileName", t.RemoteFileName()},
                                                      {"Content", t.Content()},
                                                      {"FileLockType", QString::number(t.FLockType())},
                                                      {"FETag", t.FETag()},
                                                      {"FileLockValue", QString()},
                                                      {"mTypeID", QString::number(t.mTypeID())},
                                                      {"pTypeID", QString::number(t.pTypeID())},
                                                      {"UpDateState", QString::number(t.UpLoadState())}};
    for (const auto& [name, value] : fields) xmlNewTextChild(r, nullptr, X(name), X(value.toUtf8().constData()));
  }
  xmlSaveFileEnc(QFile::encodeName(path).constData(), doc, "GB2312");
  xmlFreeDoc(doc);
  return tasks;
}

xmlDoc* parseFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) std::abort();
  const QByteArray bytes = f.readAll();
  xmlDoc* doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "CP936", XML_PARSE_NONET);
  if (!doc) std::abort();
  return doc;
}

void durableSave(xmlDoc* doc, const QString& path) {
  const QByteArray tmp = QFile::encodeName(path + QStringLiteral(".new"));
  xmlSaveFileEnc(tmp.constData(), doc, "GB2312");
  const int fd = ::open(tmp.constData(), O_RDONLY);
  ::fsync(fd);
  ::close(fd);
  ::rename(tmp.constData(), QFile::encodeName(path).constData());
}

// Every write of the store replaces the file, so a new inode tells that one happened.
ino_t inodeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Pair {
  std::vector<double> ours, peer;
};

template <typename Ours, typename Peer>
Pair interleaved(int repeats, Ours&& ours, Peer&& peer) {
  Pair p;
  for (int r = 0; r < repeats; ++r) {
    for (int k = 0; k < 2; ++k) {
      const bool oursNow = (r + k) % 2 == 0;
      const auto start = Clock::now();
      if (oursNow) ours(r);
      else peer(r);
      (oursNow ? p.ours : p.peer).push_back(ms(Clock::now() - start));
    }
  }
  return p;
}

void print(int n, const char* op, const char* peerName, const Pair& p) {
  std::printf("n%d_%s_ms=%.4f n%d_%s_min=%.4f n%d_%s_max=%.4f\n", n, op, median(p.ours), n, op,
              *std::min_element(p.ours.begin(), p.ours.end()), n, op, *std::max_element(p.ours.begin(), p.ours.end()));
  std::printf("n%d_%s_%s_ms=%.4f\n", n, op, peerName, median(p.peer));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: store_bench N REPEATS [run]\n");
    return 2;
  }
  const int n = QString::fromLatin1(argv[1]).toInt();
  const int repeats = QString::fromLatin1(argv[2]).toInt();
  const QString mode = argc > 3 ? QString::fromLatin1(argv[3]) : QString();
  const bool run = mode == QLatin1String("run");
  if (mode == QLatin1String("make") && argc > 4) {
    writeStore(QString::fromLocal8Bit(argv[4]), n, 3).size();
    return 0;
  }
  if ((mode == QLatin1String("first") || mode == QLatin1String("parse")) && argc > 4) {
    // One operation in this fresh process: ours (getNext over a store with nothing to run, so
    // the whole file is read) or the peer's parse of the same file.
    const QString file = QString::fromLocal8Bit(argv[4]);
    const auto start = Clock::now();
    if (mode == QLatin1String("first")) {
      if (MessionStore(file).getNext()) return 1;
    } else {
      xmlFreeDoc(parseFile(file));
    }
    std::printf("n%d_%s_ms=%.3f\n", n, argv[3], ms(Clock::now() - start));
    if (mode == QLatin1String("first")) {
      // The same operation again, on what the first one kept.
      const auto again = Clock::now();
      if (MessionStore(file).getNext()) return 1;
      std::printf("n%d_second_ms=%.3f\n", n, ms(Clock::now() - again));
    }
    return 0;
  }
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
  const QString path = dir.filePath(QStringLiteral("MessionData.xml"));
  const QString peerPath = dir.filePath(QStringLiteral("peer.xml"));

  if (run) {
    // The upload run's use of the store when every task goes through: take the next task, remove
    // it once registered (written soon, as the run does), everything in the file at the end.
    writeStore(path, n, 0);
    const MessionStore store(path);
    const auto start = Clock::now();
    int done = 0;
    while (auto next = store.getNext()) {
      if (!store.Delete(next->FETag(), MessionStore::Write::Soon)) return 1;
      ++done;
    }
    if (done != n || !store.flush()) return 1;
    const double took = ms(Clock::now() - start);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.readAll().contains("<Mession")) return 1;
    std::printf("n%d_run_ms=%.1f\n", n, took);
    return 0;
  }

  if (mode == QLatin1String("paced") && argc > 4) {
    // The run with each task taking pace ms, spent in the event loop as an upload's waits are.
    // The store's cost: its operations, and what the event loop spent beyond each wait it was
    // asked for (the timer's writes run there), less a millisecond of scheduling slack.
    const int pace = QString::fromLatin1(argv[4]).toInt();
    const int tasks = argc > 5 ? QString::fromLatin1(argv[5]).toInt() : n;  // the first TASKS of the store
    writeStore(path, n, 0);
    const MessionStore store(path);
    Clock::duration cost{}, inWaits{};
    int done = 0;
    while (done < tasks) {
      auto at = Clock::now();
      auto next = store.getNext();
      cost += Clock::now() - at;
      if (!next) break;
      {
        QEventLoop wait;
        QTimer::singleShot(pace, Qt::PreciseTimer, &wait, &QEventLoop::quit);
        const ino_t before = inodeOf(path);
        at = Clock::now();
        wait.exec();
        // Only a wait in which the store was written counts: a late wake-up of a loaded machine
        // is not the store's.
        if (inodeOf(path) != before) {
          const auto beyond = std::max(Clock::duration{}, Clock::now() - at - std::chrono::milliseconds(pace));
          cost += beyond;
          inWaits += beyond;
        }
      }
      at = Clock::now();
      if (!store.Delete(next->FETag(), MessionStore::Write::Soon)) return 1;
      cost += Clock::now() - at;
      ++done;
    }
    const auto at = Clock::now();
    if (done != tasks || !store.flush()) return 1;
    cost += Clock::now() - at;
    const double took = ms(cost);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.readAll().count("<Mession>") != n - tasks) return 1;
    std::printf("n%d_paced_ms=%.1f n%d_paced_in_waits_ms=%.1f\n", n, took, n, ms(inWaits));
    return 0;
  }

  QList<MessionInfo> tasks = writeStore(path, n, 3);
  tasks.last().setUpLoadState(2);  // only the last one is runnable
  const MessionStore store(path);
  if (!store.SaveMession(tasks.last())) return 1;
  std::printf("n%d_bytes=%lld\n", n, QFile(path).size());
  xmlDoc* peerDoc = parseFile(path);

  print(n, "next", "parse",
        interleaved(
            repeats,
            [&](int) {
              if (!store.getNext()) std::abort();
            },
            [&](int) { xmlFreeDoc(parseFile(path)); }));
  print(n, "get", "parse",
        interleaved(
            repeats,
            [&](int) {
              if (!store.getMession(tasks.last().FETag())) std::abort();
            },
            [&](int) { xmlFreeDoc(parseFile(path)); }));
  const auto savePeer = [&](int) { xmlSaveFileEnc(QFile::encodeName(peerPath).constData(), peerDoc, "GB2312"); };
  const auto durablePeer = [&](int) { durableSave(peerDoc, peerPath); };
  MessionInfo changed = tasks.last();
  print(n, "save", "save",
        interleaved(
            repeats,
            [&](int r) {
              changed.setContent(QStringLiteral("改过的介绍 %1").arg(r));
              if (!store.SaveMession(changed)) std::abort();
            },
            savePeer));
  print(n, "resave", "durable",
        interleaved(
            repeats,
            [&](int r) {
              changed.setContent(QStringLiteral("再改的介绍 %1").arg(r));
              if (!store.SaveMession(changed)) std::abort();
            },
            durablePeer));
  QList<MessionInfo> extras;
  for (int r = 0; r < repeats; ++r) extras << makeTask(100000 + r, 0);
  print(n, "add", "save",
        interleaved(
            repeats,
            [&](int r) {
              if (!store.AddMession(extras[r])) std::abort();
            },
            savePeer));
  print(n, "delete", "save",
        interleaved(
            repeats,
            [&](int r) {
              if (!store.Delete(extras[r].FETag())) std::abort();
            },
            savePeer));
  xmlFreeDoc(peerDoc);
  return 0;
}
