#include "cli/LocaleText.h"

#include <cerrno>
#include <clocale>
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

namespace Cli::LocaleText {

namespace {

bool passesAsUtf8(const QByteArray& set) {
  const QByteArray lower = set.toLower();
  return lower.isEmpty() || lower == "utf-8" || lower == "utf8" || lower == "ansi_x3.4-1968" || lower == "us-ascii";
}

// Converts all of input; a byte sequence that is invalid becomes replacement and is skipped by
// one byte (by one UTF-8 sequence when converting from UTF-8). An incomplete tail is left in
// input when keepTail is set.
QByteArray convert(const char* to, const char* from, QByteArray& input, const QByteArray& replacement, bool keepTail) {
  QByteArray output;
  const iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    output = input;
    input.clear();
    return output;
  }
  char* in = input.data();
  size_t inLeft = size_t(input.size());
  char buffer[4096];
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    const size_t r = ::iconv(cd, &in, &inLeft, &out, &outLeft);
    output.append(buffer, qsizetype(sizeof buffer - outLeft));
    if (r != size_t(-1)) break;
    if (errno == E2BIG) continue;
    if (errno == EINVAL && keepTail) break;
    // EILSEQ, or an incomplete tail at the very end.
    output.append(replacement);
    size_t skip = 1;
    if (qstrcmp(from, "UTF-8") == 0) {
      while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
    }
    in += skip;
    inLeft -= skip;
  }
  ::iconv_close(cd);
  input = QByteArray(in, qsizetype(inLeft));
  return output;
}

}  // namespace

QByteArray charset() {
  static const QByteArray set = [] {
    std::setlocale(LC_CTYPE, "");
    const QByteArray name(::nl_langinfo(CODESET));
    return passesAsUtf8(name) ? QByteArray("UTF-8") : name;
  }();
  return set;
}

QString decode(const QByteArray& bytes) {
  if (charset() == "UTF-8") return QString::fromUtf8(bytes);
  QByteArray input = bytes;
  return QString::fromUtf8(convert("UTF-8", charset().constData(), input, "\xEF\xBF\xBD", false));
}

QByteArray encode(const QString& text) {
  if (charset() == "UTF-8") return text.toUtf8();
  QByteArray input = text.toUtf8();
  return convert(charset().constData(), "UTF-8", input, "?", false);
}

QStringList arguments(int argc, char** argv) {
  QStringList words;
  for (int i = 1; i < argc; ++i) words << decode(QByteArray(argv[i]));
  return words;
}

Writer::Writer(int fd) : fd_(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

Writer::~Writer() {
  // A sequence still incomplete at the end is written as what it can be.
  if (!pending_.isEmpty()) {
    const QByteArray rest =
        charset() == "UTF-8" ? pending_ : convert(charset().constData(), "UTF-8", pending_, "?", false);
    (void)!::write(fd_, rest.constData(), size_t(rest.size()));
  }
}

qint64 Writer::writeData(const char* data, qint64 size) {
  QByteArray bytes;
  if (charset() == "UTF-8") {
    bytes = QByteArray(data, size);
  } else {
    pending_.append(data, size);
    bytes = convert(charset().constData(), "UTF-8", pending_, "?", true);
  }
  const char* p = bytes.constData();
  qint64 left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, size_t(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    p += n;
    left -= n;
  }
  return size;
}

}  // namespace Cli::LocaleText
