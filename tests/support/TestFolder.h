#pragma once

#include <QString>

// A fresh, empty program folder for one test, removed afterwards. It lies under the build tree
// (or $HOME when the build tree's path holds "temp" or "tmp", which the client refuses), and
// becomes the program folder while the object lives.
class TestFolder {
 public:
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const QString& path() const { return path_; }
  QString file(const QString& relative) const { return path_ + QLatin1Char('/') + relative; }

  // Writes bytes to a file under the folder, creating its folders.
  void write(const QString& relative, const QByteArray& bytes) const;
  QByteArray read(const QString& relative) const;
  // Every run log file under Log/, in name order, decoded from code page 936.
  QString logText() const;

 private:
  QString path_;
};
