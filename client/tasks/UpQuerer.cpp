/*
 * Decides whether a file, its tag and its description may become an upload task, and gives callers
 * short access to the stored tasks and the upload account. The local checks build their answer as
 * text, where empty means accepted; CheckFileTag passes on the service's answer, which
 * tagAnswerNumber and tagRefusal then interpret. Keywords and account figures come from the shared
 * state in Variable. LoadUploadSettings is the function here that changes shared state, by
 * replacing uploadAccount().
 */
#include "client/tasks/UpQuerer.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "client/service/UploadRequests.h"
#include "client/state/Variable.h"
#include "client/tasks/MessionStore.h"
#include "platform/Cp936.h"
#include "platform/GetPathPart.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr qsizetype kMaxNameLength = 70;
constexpr qsizetype kMaxContentLength = 3000;
constexpr qint64 kMinVolumeSize = 50 * 1048576;

// Every blocked keyword that occurs in text, in list order, each after ",". An empty keyword
// occurs in every non-empty text.
QString blockedWordsIn(const QString& text) {
  QString found;
  for (const QString& key : std::as_const(Variable::BlockKeys)) {
    const bool occurs = key.isEmpty() ? !text.isEmpty() : text.contains(key, Qt::CaseSensitive);
    if (occurs) found += QLatin1Char(',') + key;
  }
  return found;
}

// The length of the file at path; 0 when there is none.
qint64 fileLength(const QString& path) {
  if (path.isEmpty()) return 0;
  const QFileInfo info(path);
  return info.isFile() ? info.size() : 0;
}

// Spaces around the number are allowed: " 12 " gives 12, while "abc" and an empty text give 0.
double readsAsNumber(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok ? value : 0.0;
}

// Missing settings stay missing instead of becoming an empty account, so callers can tell a failed
// reply from a valid one.
std::optional<FtpAccount> accountFrom(const std::optional<SubM::UploadSettings>& settings) {
  if (!settings) return std::nullopt;
  return FtpAccount{settings->host, settings->port, settings->user, settings->password};
}

}  // namespace

namespace UpQuerer {

// Whole entries are compared, so the extension must come without its dot: "PHP" is refused as
// "php".
QString CheckFileType(const QString& ext) {
  const QStringList refused = QStringLiteral("asp|aspx|php|phpx|php3|do|html|shtml").split(QLatin1Char('|'));
  return refused.contains(ext.toLower()) ? QStringLiteral("不允许上传的文件类型") : QString();
}

QString CheckFileTag(const QString& tag) { return SubM::AcceptFileETag(tag); }

QString CheckLocalFile(const QString& path) {
  // The store would lose a line end in the path and the FTP server cannot take one in a name.
  if (path.contains(QLatin1Char('\r')) || path.contains(QLatin1Char('\n')) || path.contains(QChar(u'\0'))) {
    // This problem is reported alone; the checks below collect their reasons, so the user sees
    // them together.
    return QStringLiteral("文件路径或文件名含有换行符或空字符，无法上传，请改名后再添加。");
  }
  const QString name = SubM::GetPathPart(path, 0, true);
  QString result;
  if (name.size() > kMaxNameLength) result = QStringLiteral("文件名长度须在70字以内");
  if (const QString words = blockedWordsIn(name); !words.isEmpty()) {
    // The line break comes first even when there is no earlier reason, so a result may begin with
    // one.
    result += kCrLf + QStringLiteral("文件名含有被禁止的字符串：") + words;
  }
  const qint64 length = fileLength(path);
  // The limit is 50 × 1048576 = 52428800 bytes, and a volume of exactly that size passes. A
  // missing file has length 0 here and is refused as too small as well.
  if (name.toLower().contains(QLatin1String(".part")) &&
      SubM::GetPathPart(path, 1, false).toLower() == QLatin1String("rar") && length < kMinVolumeSize) {
    result += kCrLf + QStringLiteral("压缩包分卷太小。") + kCrLf + QStringLiteral("压缩分卷不能小于50MB。");
  }
  // A name whose bytes are not valid in the system's encoding arrives with replacement characters
  // and names no file: that is the reason, not an empty file.
  if (length == 0 && path.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(path)) {
    result += kCrLf + QStringLiteral("文件名含有系统编码无法表示的字符，无法读取，请改名后再添加。");
  } else if (length == 0) {
    result += kCrLf + QStringLiteral("文件大小为0");
  }
  return result;
}

QString CheckContent(const QString& text) {
  QString result;
  if (text.size() > kMaxContentLength) result = QStringLiteral("文件介绍须在3000字以内");
  // The service keeps descriptions in code page 936: anything else would arrive garbled.
  QString outside;
  // The scan stops once ten UTF-16 units are collected, which keeps the message short. A surrogate
  // pair counts as two, so five of them fill it.
  for (qsizetype i = 0; i < text.size() && outside.size() < 10; ++i) {
    const QChar c = text[i];
    // A result of '?' means the character has no code in the page, so a real question mark has to
    // be let through before the lookup.
    if (c == QLatin1Char('?') || Cp936::signedCode(c.unicode()) != '?') continue;
    const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    // A pair is shown as one character, and i++ steps over its second half so that it is not
    // reported again.
    outside += pair ? text.mid(i++, 2) : QString(c);
  }
  if (!outside.isEmpty()) {
    if (!result.isEmpty()) result += kCrLf;
    result += QStringLiteral("文件介绍含有无法保存的字符（请删去或换成中文字符）：") + outside;
  }
  if (const QString words = blockedWordsIn(text); !words.isEmpty()) {
    result += kCrLf + QStringLiteral("文件名含有被禁止的字符串：") + words;
  }
  return result;
}

// The pattern admits only a sign, digits and surrounding space. "2147483648" matches it but does
// not fit qint32, so it also gives nullopt, and the caller treats it as a refusal.
std::optional<qint32> tagAnswerNumber(const QString& answer) {
  static const QRegularExpression whole(QStringLiteral("^\\s*[-+]?\\d+\\s*$"));
  if (!whole.match(answer).hasMatch()) return std::nullopt;
  bool ok = false;
  const qint32 value = answer.trimmed().toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

QString tagRefusal(const QString& answer) {
  return answer.trimmed().isEmpty() ? QStringLiteral("无法确认文件标识：服务没有给出可用的回答，请稍后再试。") : answer;
}

// The result is negative when more is used than granted: "100" and "150" give -50.
double freeSpace() { return readsAsNumber(Variable::CurUser.SpaceSize) - readsAsNumber(Variable::CurUser.FileSize); }

// This reader and the next two each work on a new MessionStore for the default store, so no task
// is held here between calls.
std::optional<MessionInfo> getNext() { return MessionStore().getNext(); }

std::optional<MessionInfo> getMession(const QString& tag) { return MessionStore().getMession(tag); }

QStringList RefreshMession(QString* problem) { return MessionStore().RefreshMession(problem); }

bool HasFile(const QString& path) { return QFileInfo(path).isFile(); }

bool HasFolder(const QString& path) { return QFileInfo(path).isDir(); }

// Only reads the reply; uploadAccount() is not changed.
std::optional<FtpAccount> parseUploadSettings(const QString& reply) { return accountFrom(SubM::readUpLoadSet(reply)); }

bool LoadUploadSettings() {
  const auto account = accountFrom(SubM::UpLoadSet());
  if (!account) return false;
  // The password is marked as a secret before the account is stored, so it is already known as one
  // when other code can reach it.
  Variable::registerSecret(account->PassWord);
  uploadAccount() = *account;
  return true;
}

}  // namespace UpQuerer
