#pragma once

#include <QString>
#include <QStringList>

// A folder another local user can reach, for what a test hands to another user (a program copy
// run as that user, a server's root). The build tree may lie in a home of mode 0700, so it is
// made under a system folder every user may enter: $VELTRO_SHARED_STAGE, else, as root (the only
// case in which tests change users), /srv/veltro-tests (made 0755 when missing), else the build
// tree. The folder gets the mode asked for and is removed with everything in it when the object
// goes; the parent stays.
class SharedStage {
 public:
  explicit SharedStage(unsigned mode = 0755);
  ~SharedStage();
  SharedStage(const SharedStage&) = delete;
  SharedStage& operator=(const SharedStage&) = delete;

  // Empty when the folder could not be made.
  const QString& path() const { return path_; }
  QString file(const QString& relative) const { return path_ + QLatin1Char('/') + relative; }

  // Copies these files of the build's program folder into folder (made 0755 under the stage)
  // with their modes; false when one is missing or could not be copied.
  bool copyPrograms(const QString& folder, const QStringList& names) const;

  // The parent under which stages are made.
  static QString parent();

 private:
  QString path_;
};
