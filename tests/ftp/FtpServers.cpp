/*
 * Lets tests use FTP servers running on the same machine, working on a server's files directly on
 * disk and cutting its sessions by killing processes. load() turns the marker files in the run
 * folder into either a skip reason or connection details. The file methods then map remote paths
 * below the loaded root and hand what they create to the loaded uid. killSessionsTo() needs no
 * loaded server: it matches the kernel's TCP table against the socket inodes found under /proc.
 */
#include "tests/ftp/FtpServers.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

QString runFolder() { return QStringLiteral(VELTRO_FTP_SERVERS_DIR); }

// A negative uid means the owner stays as it is; a gid of -1 tells chown to leave the group alone.
void own(const QString& path, int uid) {
  if (uid >= 0) {
    const QByteArray p = QFile::encodeName(path);
    if (::chown(p.constData(), uid_t(uid), gid_t(-1)) != 0) return;
  }
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Socket inodes of one process, from its fd links "socket:[N]".
QSet<QString> socketInodes(const QString& pidFolder) {
  QSet<QString> inodes;
  const QString fdFolder = pidFolder + QStringLiteral("/fd");
  const QStringList fds = QDir(fdFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& fd : fds) {
    char link[128];
    const QByteArray path = QFile::encodeName(fdFolder + QLatin1Char('/') + fd);
    const ssize_t n = ::readlink(path.constData(), link, sizeof link - 1);
    if (n <= 0) continue;
    // readlink adds no terminating null, so the length has to come from n.
    const QByteArray target(link, n);
    if (target.startsWith("socket:[") && target.endsWith(']')) {
      // Drops the 8-character prefix and the closing bracket: "socket:[4711]" has 13 characters,
      // so mid(8, 4) gives "4711".
      inodes.insert(QString::fromLatin1(target.mid(8, target.size() - 9)));
    }
  }
  return inodes;
}

struct TcpEntry {
  int localPort;
  int remotePort;
  QString inode;
};

QList<TcpEntry> tcpTable() {
  QList<TcpEntry> table;
  for (const char* file : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    const QList<QByteArray> lines = readAll(QString::fromLatin1(file)).split('\n');
    // Starts at 1 because the first line holds the column headings.
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QList<QByteArray> f = lines[i].simplified().split(' ');
      if (f.size() < 10) continue;
      bool ok1 = false, ok2 = false;
      // Addresses and ports are in hex, so "0100007F:0015" gives port 21.
      const int local = f[1].mid(f[1].lastIndexOf(':') + 1).toInt(&ok1, 16);
      const int remote = f[2].mid(f[2].lastIndexOf(':') + 1).toInt(&ok2, 16);
      if (ok1 && ok2) table.append({local, remote, QString::fromLatin1(f[9])});
    }
  }
  return table;
}

}  // namespace

FtpServer FtpServer::load(const QString& name) {
  FtpServer s;
  s.name = name;
  const QString skip = runFolder() + QLatin1Char('/') + name + QStringLiteral(".skip");
  // A skip file wins over a ready file, and its text becomes the reason.
  if (QFileInfo::exists(skip)) {
    s.skipReason = QString::fromUtf8(readAll(skip)).trimmed();
    return s;
  }
  const QByteArray ready = readAll(runFolder() + QLatin1Char('/') + name + QStringLiteral(".json"));
  const QJsonObject o = QJsonDocument::fromJson(ready).object();
  if (o.isEmpty()) {
    s.skipReason = name + QStringLiteral(" is not running (the ftpservers fixture starts it)");
    return s;
  }
  s.port = o.value(QLatin1String("port")).toInt();
  s.user = o.value(QLatin1String("user")).toString();
  s.password = o.value(QLatin1String("password")).toString();
  s.root = o.value(QLatin1String("root")).toString();
  // Without a uid entry this becomes -1, which makes own() do nothing.
  s.uid = o.value(QLatin1String("uid")).toInt(-1);
  return s;
}

void FtpServer::makeFolder(const QString& folder) const {
  const QString path = diskPath(folder);
  // Removing the old tree first gives each caller an empty folder, whatever an earlier run left
  // there.
  QDir(path).removeRecursively();
  QDir().mkpath(path);
  own(path, uid);
}

QString FtpServer::diskPath(const QString& remote) const { return root + QLatin1Char('/') + remote; }

void FtpServer::putFile(const QString& remote, const QByteArray& bytes) const {
  const QString path = diskPath(remote);
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
  f.close();
  own(path, uid);
}

QByteArray FtpServer::readFile(const QString& remote) const { return readAll(diskPath(remote)); }

int killSessionsTo(int port) {
  const QList<TcpEntry> table = tcpTable();
  const QSet<QString> mine = socketInodes(QStringLiteral("/proc/self"));
  QSet<int> myPorts;
  for (const TcpEntry& e : table) {
    // A local connection is listed once from each end. With port 2121, our end might be 40000 to
    // 2121, so 40000 is kept.
    if (e.remotePort == port && mine.contains(e.inode)) myPorts.insert(e.localPort);
  }
  QSet<QString> theirs;
  for (const TcpEntry& e : table) {
    // The server's end is the mirror image, 2121 to 40000. A listening socket has remote port 0,
    // so it doesn't match and a process holding only the listener is spared.
    if (e.localPort == port && myPorts.contains(e.remotePort)) theirs.insert(e.inode);
  }
  if (theirs.isEmpty()) return 0;
  int killed = 0;
  const pid_t self = ::getpid();
  const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : pids) {
    bool number = false;
    const int pid = entry.toInt(&number);
    // This process is passed over, so the test can't kill itself even if it holds a matching
    // socket.
    if (!number || pid == self) continue;
    if (!socketInodes(QStringLiteral("/proc/") + entry).intersects(theirs)) continue;
    if (::kill(pid, SIGKILL) == 0) ++killed;
  }
  return killed;
}
