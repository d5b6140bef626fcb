#pragma once

#include <sys/stat.h>
#include <time.h>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include <libxml/tree.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// The parsed store kept between operations, and the identity of the file version it was parsed
// from, so that a read is a search and not a parse of the whole file.
namespace TaskStore {

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// Which version of the file a parsed document is: a writer replaces the file (a new inode) or
// changes its size or times.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  timespec changed{};

  static std::optional<FileIdentity> of(const struct stat& st) {
    return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  }
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

std::optional<FileIdentity> identityOf(const QString& path);

// The parsed store is kept between operations, so a read is a search and not a parse of the
// whole file. It is used only while the file is still the version it was parsed from (checked
// under the store's lock); any other writer makes the next operation read the file again.
//
// A file changed in place within the file system's clock tick keeps its times and, if its size
// stays, looks the same; so while the file is that young the bytes it had are kept too and
// compared (a read, no parse) before the document is trusted.
struct KeptStore {
  Doc doc;
  FileIdentity identity;
  bool young = false;
  QList<QByteArray> bytes;  // the file's bytes while young, in the pieces written (shared, not copied)
  // The encoded text of each child of the document element as the last save wrote it: a save
  // encodes only the records changed since. An entry goes when its node changes or is freed.
  std::unordered_map<const xmlNode*, QByteArray> childText;
};

// Whether the open file holds exactly these bytes, read from where it stands. Read in small
// pieces: no copy of a large store is made (nor freed, which costs the allocator a sweep).
bool fileHolds(QFile& file, const QList<QByteArray>& pieces);

// True while the file is too young for its times to tell a change in place (see KeptStore).
bool isYoung(const FileIdentity& identity);

// Per store path.
std::map<QString, KeptStore>& keptStores();

}  // namespace TaskStore
