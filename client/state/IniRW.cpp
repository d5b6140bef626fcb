#include "client/state/IniRW.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QSaveFile>

#include "platform/Cp936.h"
#include "platform/Paths.h"

namespace {

using Lines = QList<QByteArray>;

// Lines without their ends; a final line end does not open another line. Lone LF ends a line
// too, as the platform's reader accepts it.
Lines splitLines(const QByteArray& content) {
  Lines lines = content.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QByteArray& line : lines) {
    if (line.endsWith('\r')) line.chop(1);
  }
  return lines;
}

QByteArray joinLines(const Lines& lines) {
  QByteArray out;
  for (const QByteArray& line : lines) out += line + "\r\n";
  return out;
}

bool sameName(const QByteArray& stored, const QString& wanted) {
  return QString::compare(Cp936::decode(stored).trimmed(), wanted.trimmed(), Qt::CaseInsensitive) == 0;
}

// The name of a "[name]" header line; nothing for any other line.
std::optional<QByteArray> headerName(const QByteArray& line) {
  const QByteArray t = line.trimmed();
  if (!t.startsWith('[')) return std::nullopt;
  const qsizetype close = t.lastIndexOf(']');
  if (close < 1) return std::nullopt;
  return t.mid(1, close - 1).trimmed();
}

struct KeyLine {
  QByteArray key;
  QByteArray value;
};

// "key=value" (both trimmed); nothing for headers, lines without "=" and lines without a key.
std::optional<KeyLine> keyLine(const QByteArray& line) {
  if (headerName(line)) return std::nullopt;
  const qsizetype eq = line.indexOf('=');
  if (eq < 0) return std::nullopt;
  KeyLine k{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()};
  if (k.key.isEmpty()) return std::nullopt;
  return k;
}

// Lines [header, end) of the first section with that name.
struct Range {
  qsizetype header;
  qsizetype end;
};

std::optional<Range> findSection(const Lines& lines, const QString& section) {
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const auto name = headerName(lines[i]);
    if (!name || !sameName(*name, section)) continue;
    qsizetype end = i + 1;
    while (end < lines.size() && !headerName(lines[end])) ++end;
    return Range{i, end};
  }
  return std::nullopt;
}

std::optional<qsizetype> findKey(const Lines& lines, const Range& range, const QString& key) {
  for (qsizetype i = range.header + 1; i < range.end; ++i) {
    const auto k = keyLine(lines[i]);
    if (k && sameName(k->key, key)) return i;
  }
  return std::nullopt;
}

bool isLeadByte(char b) { return quint8(b) >= 0x81 && quint8(b) <= 0xFE; }

// At most kMaxValueBytes bytes, up to the first NUL; a double-byte character that the limit
// would split is left out whole.
QByteArray cutValue(QByteArray value) {
  const qsizetype nul = value.indexOf('\0');
  if (nul >= 0) value.truncate(nul);
  if (value.size() <= IniRW::kMaxValueBytes) return value;
  qsizetype i = 0;
  while (i < IniRW::kMaxValueBytes) {
    const qsizetype width = isLeadByte(value[i]) && i + 1 < value.size() ? 2 : 1;
    if (i + width > IniRW::kMaxValueBytes) break;
    i += width;
  }
  value.truncate(i);
  return value;
}

// A line break inside a value would start a line of its own, so a value ends at its first one.
QByteArray valueBytes(const QString& value) {
  QString v = value;
  const qsizetype brk = v.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  if (brk >= 0) v.truncate(brk);
  return Cp936::encode(v);
}

std::optional<QByteArray> readFile(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

// Temporary file, flush, rename: the old file stays whole until the new one is complete.
bool writeFile(const QString& path, const QByteArray& bytes) {
  if (path.isEmpty()) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Settings: the user writes them, others may read them, whatever the umask.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// Rewrites the file when an edit changed it. A missing file is created only by writes; a file
// that is there but cannot be read is left alone.
template <typename Edit>
void editFile(const QString& path, bool createWhenMissing, Edit edit) {
  const auto old = readFile(path);
  if (!old && (!createWhenMissing || path.isEmpty() || QFileInfo::exists(path))) return;
  const QByteArray before = old.value_or(QByteArray());
  const QByteArray after = edit(before);
  if (!old || after != before) writeFile(path, after);
}

}  // namespace

QString IniRW::AppProFileName(const QString& iniFName, const QString& iniFPath) {
  QString folder = iniFPath.isEmpty() ? Paths::dataFolder() : iniFPath;
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  // An existing file spelled in another case is the same settings file.
  fileName_ = Paths::resolve(folder.chopped(1), iniFName + QStringLiteral(".ini"));
  return fileName_;
}

QString IniRW::GetIniS(const QString& SectionName, const QString& KeyWord, const QString& DefString) {
  const QString value = readIniS(SectionName, KeyWord);
  if (!value.isEmpty()) return value;
  SetIniS(SectionName, KeyWord, DefString);
  return DefString;
}

qint16 IniRW::GetIniN(const QString& SectionName, const QString& KeyWord, qint32 DefValue) {
  const QString value = readIniS(SectionName, KeyWord);
  qint64 result = DefValue;
  qsizetype i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == QLatin1Char('-') || value[i] == QLatin1Char('+'))) {
    negative = value[i] == QLatin1Char('-');
    ++i;
  }
  if (i < value.size() && value[i].unicode() >= '0' && value[i].unicode() <= '9') {
    qint64 number = 0;
    for (; i < value.size() && value[i].unicode() >= '0' && value[i].unicode() <= '9'; ++i) {
      if (number < 10'000'000'000LL) number = number * 10 + (value[i].unicode() - '0');
    }
    result = negative ? -number : number;
  }
  if (result < -32768 || result > 32767) {
    throw Error("settings value out of the 16-bit range: [" + SectionName.toStdString() + "] " + KeyWord.toStdString());
  }
  return qint16(result);
}

void IniRW::SetIniS(const QString& SectionName, const QString& KeyWord, const QString& ValStr) {
  editFile(fileName_, true, [&](const QByteArray& c) { return withValue(c, SectionName, KeyWord, ValStr); });
}

void IniRW::SetIniN(const QString& SectionName, const QString& KeyWord, qint32 ValInt) {
  SetIniS(SectionName, KeyWord, QString::number(ValInt));
}

void IniRW::DelIniKey(const QString& SectionName, const QString& KeyWord) {
  editFile(fileName_, false, [&](const QByteArray& c) { return withoutKey(c, SectionName, KeyWord); });
}

void IniRW::DelIniSec(const QString& SectionName) {
  editFile(fileName_, false, [&](const QByteArray& c) { return withoutSection(c, SectionName); });
}

void IniRW::RenameIniSec(const QString& oldSec, const QString& newSec) {
  const auto content = readFile(fileName_);
  if (!content) throw Error("settings file missing: " + fileName_.toStdString());
  writeFile(fileName_, renamedSection(*content, oldSec, newSec));
}

QString IniRW::readIniS(const QString& SectionName, const QString& KeyWord) const {
  const auto content = readFile(fileName_);
  if (!content) return {};
  return valueIn(*content, SectionName, KeyWord).value_or(QString());
}

IniRW& IniRW::shared() {
  static IniRW instance;
  return instance;
}

std::optional<QString> IniRW::valueIn(const QByteArray& content, const QString& section, const QString& key) {
  const Lines lines = splitLines(content);
  const auto range = findSection(lines, section);
  if (!range) return std::nullopt;
  const auto at = findKey(lines, *range, key);
  if (!at) return std::nullopt;
  return Cp936::decode(cutValue(keyLine(lines[*at])->value));
}

QByteArray IniRW::withValue(const QByteArray& content, const QString& section, const QString& key,
                            const QString& value) {
  Lines lines = splitLines(content);
  const QByteArray v = valueBytes(value);
  const auto range = findSection(lines, section);
  if (!range) {
    lines << "[" + Cp936::encode(section.trimmed()) + "]" << Cp936::encode(key.trimmed()) + "=" + v;
    return joinLines(lines);
  }
  if (const auto at = findKey(lines, *range, key)) {
    lines[*at] = keyLine(lines[*at])->key + "=" + v;
    return joinLines(lines);
  }
  // After the section's last line that is not blank, so the blank line before the next
  // section stays where it is.
  qsizetype insertAt = range->header + 1;
  for (qsizetype i = range->header + 1; i < range->end; ++i) {
    if (!lines[i].trimmed().isEmpty()) insertAt = i + 1;
  }
  lines.insert(insertAt, Cp936::encode(key.trimmed()) + "=" + v);
  return joinLines(lines);
}

QByteArray IniRW::withoutKey(const QByteArray& content, const QString& section, const QString& key) {
  Lines lines = splitLines(content);
  const auto range = findSection(lines, section);
  if (!range) return content;
  const auto at = findKey(lines, *range, key);
  if (!at) return content;
  lines.removeAt(*at);
  return joinLines(lines);
}

QByteArray IniRW::withoutSection(const QByteArray& content, const QString& section) {
  Lines lines = splitLines(content);
  const auto range = findSection(lines, section);
  if (!range) return content;
  lines.remove(range->header, range->end - range->header);
  return joinLines(lines);
}

QByteArray IniRW::renamedSection(const QByteArray& content, const QString& oldSec, const QString& newSec) {
  QByteArray text = joinLines(splitLines(content));
  const QByteArray from = "\r\n[" + Cp936::encode(oldSec) + "]\r\n";
  const QByteArray to = "\r\n[" + Cp936::encode(newSec) + "]\r\n";
  text.replace(from, to);
  return text + "\r\n";
}
