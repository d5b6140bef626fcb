#pragma once

#include <memory>

#include <QIODevice>
#include <QStringList>

// The terminal speaks the locale's character set (LC_CTYPE), which need not be UTF-8: arguments
// are decoded from it and output is encoded to it. Qt 6 takes every 8-bit text on Unix as UTF-8,
// so veltroctl converts with iconv itself.
namespace Cli::LocaleText {

// The locale's character set as iconv names it, "UTF-8" when it is UTF-8 or plain ASCII (the C
// locale, where the bytes are passed through as UTF-8).
QByteArray charset();

// argv[1..] as text.
QStringList arguments(int argc, char** argv);

// Bytes of the locale's character set as text, and back; what cannot be converted becomes "?".
QString decode(const QByteArray& bytes);
QByteArray encode(const QString& text);

// A write-only device over a file descriptor that takes UTF-8 and writes the locale's
// character set; a sequence split between two writes is completed by the next one.
class Writer final : public QIODevice {
 public:
  explicit Writer(int fd);
  ~Writer() override;

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override;

 private:
  int fd_;
  QByteArray pending_;
};

}  // namespace Cli::LocaleText
