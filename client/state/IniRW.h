#pragma once

#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QString>

// One settings file in the private-profile format: code page 936, CRLF lines, "[section]"
// headers and "key=value" lines, names without regard to case, values trimmed and read to at
// most 143 bytes. Every change rewrites the whole file atomically, so a crash or a full disk
// keeps the old file.
class IniRW {
 public:
  // Raised by GetIniN for a value outside 16 bits and by RenameIniSec for a missing file.
  class Error : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // Longest value a read returns, in code page 936 bytes.
  static constexpr int kMaxValueBytes = 143;

  // Binds the object to iniFPath + iniFName + ".ini" (the program folder when iniFPath is
  // empty) and returns that path.
  QString AppProFileName(const QString& iniFName, const QString& iniFPath);
  const QString& fileName() const { return fileName_; }

  // The value, or DefString when it is missing or empty; DefString is then written back.
  QString GetIniS(const QString& SectionName, const QString& KeyWord, const QString& DefString);
  // The value's leading integer, or DefValue when missing or not a number. Throws Error when the
  // result does not fit in 16 bits.
  qint16 GetIniN(const QString& SectionName, const QString& KeyWord, qint32 DefValue);
  void SetIniS(const QString& SectionName, const QString& KeyWord, const QString& ValStr);
  void SetIniN(const QString& SectionName, const QString& KeyWord, qint32 ValInt);
  void DelIniKey(const QString& SectionName, const QString& KeyWord);
  void DelIniSec(const QString& SectionName);
  // Renames every header "[oldSec]" that follows a line break (exact case), rewriting the file
  // with one more empty last line. Throws Error when the file is missing.
  void RenameIniSec(const QString& oldSec, const QString& newSec);

  // The stored value ("" when missing) without writing anything back: for settings we add
  // that must stay unwritten unless the user sets them.
  QString readIniS(const QString& SectionName, const QString& KeyWord) const;

  // The client's one shared settings object.
  static IniRW& shared();

  // The operations on a file's bytes, without touching the disk.
  static std::optional<QString> valueIn(const QByteArray& content, const QString& section, const QString& key);
  static QByteArray withValue(const QByteArray& content, const QString& section, const QString& key,
                              const QString& value);
  static QByteArray withoutKey(const QByteArray& content, const QString& section, const QString& key);
  static QByteArray withoutSection(const QByteArray& content, const QString& section);
  static QByteArray renamedSection(const QByteArray& content, const QString& oldSec, const QString& newSec);

 private:
  QString fileName_;
};
