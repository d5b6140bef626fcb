#include "client/state/Variable.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

#include "client/state/AppVersion.h"
#include "platform/Cp936.h"
#include "platform/Paths.h"

namespace {

const QString kDefaultSiteRoot = QStringLiteral("http://www.veltro.example/");
const QString kDefaultSearchRoot = QStringLiteral("http://search.veltro.example/");

QString g_siteRootSetting;
QString g_searchRootSetting;
QSet<QString> g_secrets;
Variable::SoundPlayer g_soundPlayer = nullptr;

// The main thread is the one that first touches this module (start-up, before any thread).
const long kMainThreadId = syscall(SYS_gettid);

QString withSlash(QString address) {
  if (!address.isEmpty() && !address.endsWith(QLatin1Char('/'))) address += QLatin1Char('/');
  return address;
}

QString chooseAddress(const char* variable, const QString& setting, const QString& fallback) {
  const QString fromEnvironment = qEnvironmentVariable(variable).trimmed();
  if (!fromEnvironment.isEmpty()) return withSlash(fromEnvironment);
  if (!setting.trimmed().isEmpty()) return withSlash(setting.trimmed());
  return fallback;
}

// Every character inside any occurrence of any secret is hidden. Replacing one secret after
// another would let a secret that overlaps or contains another survive in part.
QString maskedSecrets(const QString& text) {
  QList<bool> hidden(text.size(), false);
  for (const QString& secret : std::as_const(g_secrets)) {
    for (qsizetype at = text.indexOf(secret); at >= 0; at = text.indexOf(secret, at + 1)) {
      std::fill(hidden.begin() + at, hidden.begin() + at + secret.size(), true);
    }
  }
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!hidden[i]) out += text[i];
    else if (i == 0 || !hidden[i - 1]) out += QLatin1String("******");
  }
  return out;
}

// A password parameter is a secret by its place, registered or not.
QString masked(const QString& text) {
  static const QRegularExpression parameter(QStringLiteral("\\b(password|pwd|pass)=[^&#\\s]+"),
                                            QRegularExpression::CaseInsensitiveOption);
  return maskedSecrets(QString(text).replace(parameter, QStringLiteral("\\1=******")));
}

// fixedText with %1 ... %9 replaced in one pass, so a value that holds "%2" stays as it is.
QString filled(const QString& fixedText, const QStringList& values) {
  QString out;
  for (qsizetype i = 0; i < fixedText.size(); ++i) {
    const QChar c = fixedText[i];
    if (c == QLatin1Char('%') && i + 1 < fixedText.size() && fixedText[i + 1] >= QLatin1Char('1') &&
        fixedText[i + 1] <= QLatin1Char('9')) {
      const int index = fixedText[i + 1].unicode() - '1';
      if (index < values.size()) {
        out += masked(values[index]);
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// Year-month-day without leading zeros, as the log names its files.
QString logFileName(const QDate& day) {
  return QStringLiteral("%1-%2-%3.log").arg(day.year()).arg(day.month()).arg(day.day());
}

// One entry: the time, the text, the process and thread ids, the version, a dividing line.
void writeEntry(const QString& text) {
  const QString folder = Paths::dataPath(QStringLiteral("Log"));
  // The log tells what the user did and where: private to the user, whatever the umask.
  if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0) ::chmod(QFile::encodeName(folder).constData(), 0700);
  const QDateTime now = QDateTime::currentDateTime();
  const QString entry = now.time().toString(QStringLiteral("H:mm:ss")) + QStringLiteral(" -> ") + text +
                        QStringLiteral("\r\n\t实例句柄：\t") + QString::number(::getpid()) +
                        QStringLiteral("\r\n\t主线程ID：\t") + QString::number(kMainThreadId) +
                        QStringLiteral("\r\n\t版本：\t\t") + Variable::AppVersion +
                        QStringLiteral("\r\n___强力分割线________________________________________\r\n");
  const QByteArray bytes = Cp936::encode(entry);
  // One append-mode write: entries from two processes never interleave.
  const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + logFileName(now.date()));
  const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
    if (n <= 0) break;
    written += n;
  }
  ::close(fd);
}

}  // namespace

namespace Variable {

UserInfo CurUser;
qint32 uCount = 0;
qint16 pMode = 0;
const QString AppVersion = AppVersionText;
QStringList BlockKeys;

QString SiteRoot() { return chooseAddress("VELTRO_SITE_ROOT", g_siteRootSetting, kDefaultSiteRoot); }
QString ClientBase() { return SiteRoot() + QStringLiteral("veltro/client/"); }
QString SearchRoot() { return chooseAddress("VELTRO_SEARCH_ROOT", g_searchRootSetting, kDefaultSearchRoot); }

void setServiceAddresses(const QString& siteRoot, const QString& searchRoot) {
  g_siteRootSetting = siteRoot;
  g_searchRootSetting = searchRoot;
}

void registerSecret(const QString& secret) {
  if (secret.size() >= 4) g_secrets.insert(secret);
}

void WriteLog(const QString& fixedText, const QStringList& values) { writeEntry(filled(fixedText, values)); }

void WriteLog(const QString& message) { writeEntry(masked(message)); }

void PlaySoundFile(const QString& path) {
  if (!g_soundPlayer || !QFileInfo(path).isFile()) return;
  g_soundPlayer(path);
}

void setSoundPlayer(SoundPlayer player) { g_soundPlayer = player; }

void ResetUserInfo(UserInfo& record) { record = UserInfo{}; }

}  // namespace Variable
