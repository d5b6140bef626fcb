#include "tests/desktop/ClientProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "tests/support/DevService.h"

namespace {

const char* const kDeliverables[] = {"veltro.exe", "veltroctl", "veltroctl-commands.so", "Digestor.dll", "regsvr32"};

}  // namespace

// The environment is completed before the install runs, because the install must write to the home
// and Windows folders in here and not to those of the person running the tests.
ClientFolder::ClientFolder() : environment_(QProcessEnvironment::systemEnvironment()) {
  for (const char* name : kDeliverables) {
    const QString target = folder_.file(QString::fromLatin1(name));
    EXPECT_TRUE(QFile::copy(QStringLiteral(VELTRO_PROGRAM_DIR "/") + QLatin1String(name), target)) << name;
  }
  const QString home = folder_.file(QStringLiteral("home"));
  for (const char* sub : {"home/.config", "home/.local/share", "windows", "run"})
    QDir().mkpath(folder_.file(QLatin1String(sub)));
  // The runtime folder must be accessible to its owner only, as the XDG rules require.
  QFile::setPermissions(folder_.file(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  environment_.insert(QStringLiteral("HOME"), home);
  environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
  environment_.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
  environment_.insert(QStringLiteral("VELTRO_WINDIR"), folder_.file(QStringLiteral("windows")));
  environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.file(QStringLiteral("run")));
  environment_.insert(QStringLiteral("VELTRO_SITE_ROOT"), DevService::httpBase());
  environment_.insert(QStringLiteral("VELTRO_PAINT_STAMPS"), QStringLiteral("1"));
  // Settings inherited from the calling shell would change what the client logs, and tests compare
  // that output.
  environment_.remove(QStringLiteral("VELTRO_VERBOSE"));
  environment_.remove(QStringLiteral("QT_LOGGING_RULES"));

  QProcess install;
  install.setProcessEnvironment(environment_);
  install.start(folder_.file(QStringLiteral("veltroctl")), {QStringLiteral("install"), QStringLiteral("--accept")});
  EXPECT_TRUE(install.waitForFinished(60000));
  EXPECT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
}

ClientFolder::~ClientFolder() {
  for (auto& [client, said] : clients_) kill(*client);
}

// The environment is copied at this point, so changes made through environment() reach only later
// starts. The returned reference stays valid when the list grows, since the vector moves the
// pointers and not the processes.
QProcess& ClientFolder::start(const QStringList& arguments) {
  auto client = std::make_unique<QProcess>();
  client->setProcessEnvironment(environment_);
  client->setWorkingDirectory(folder_.path());
  client->start(program(), arguments);
  EXPECT_TRUE(client->waitForStarted(20000)) << client->errorString().toStdString();
  clients_.emplace_back(std::move(client), QByteArray());
  return *clients_.back().first;
}

// Searches everything the client has said so far, so a text split over two reads is found and one
// read earlier succeeds at once. limitMs applies to each wait for more output, not to the whole
// call. A process not started here gives false.
bool ClientFolder::waitFor(QProcess& client, const QByteArray& text, int limitMs) {
  for (auto& [process, said] : clients_) {
    if (process.get() != &client) continue;
    said += client.readAllStandardOutput();
    while (!said.contains(text) && client.waitForReadyRead(limitMs)) said += client.readAllStandardOutput();
    return said.contains(text);
  }
  return false;
}

void ClientFolder::endAll() {
  // The entries stay in the list, so said() still answers for a client that has ended.
  for (auto& [client, said] : clients_) kill(*client);
}

QByteArray ClientFolder::said(const QProcess& client) const {
  for (const auto& [process, said] : clients_) {
    if (process.get() == &client) return said;
  }
  return {};
}

// Waits after killing, so the process no longer uses the folder when the caller goes on.
void ClientFolder::kill(QProcess& client) {
  if (client.state() == QProcess::NotRunning) return;
  client.kill();
  client.waitForFinished(10000);
}

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kDesktopBus = QStringLiteral(VELTRO_SOURCE_DIR "/tests/desktop/desktop_bus.py");

}  // namespace

// address_ is set last, after both processes have reported, so ready() stays false when either
// step fails.
DesktopBus::DesktopBus() {
  // --nofork keeps the daemon a direct child that the destructor can kill; the address arrives as
  // one line on stdout.
  daemon_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
  QByteArray line;
  while (!line.contains('\n') && daemon_.waitForReadyRead(10000)) line += daemon_.readAllStandardOutput();
  const QString address = QString::fromUtf8(line).trimmed();
  if (address.isEmpty()) {
    ADD_FAILURE() << "dbus-daemon did not start: " << daemon_.readAllStandardError().toStdString();
    return;
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
  standIns_.setProcessEnvironment(env);
  standIns_.start(kPython, {kDesktopBus, QStringLiteral("serve"), folder_.path(), QStringLiteral("600")});
  QByteArray said;
  while (!said.contains("ready\n") && standIns_.waitForReadyRead(20000)) said += standIns_.readAllStandardOutput();
  if (!said.contains("ready\n")) {
    ADD_FAILURE() << "desktop_bus.py did not start: " << standIns_.readAllStandardError().toStdString();
    return;
  }
  address_ = address;
}

DesktopBus::~DesktopBus() {
  for (QProcess* process : {&standIns_, &daemon_}) {
    if (process->state() == QProcess::NotRunning) continue;
    process->kill();
    process->waitForFinished(10000);
  }
}

QStringList DesktopBus::recorded(const QString& what) const {
  return QString::fromUtf8(folder_.read(what)).split(u'\n', Qt::SkipEmptyParts);
}

QStringList DesktopBus::run(const QStringList& arguments) const {
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
  tool.setProcessEnvironment(env);
  tool.start(kPython, QStringList{kDesktopBus} + arguments);
  // A tool that exceeds the limit is killed, and the caller gets the lines it had printed until
  // then, possibly none.
  if (!tool.waitForFinished(30000)) tool.kill();
  return QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList DesktopBus::menu(const QString& click) const {
  QStringList arguments{QStringLiteral("menu")};
  if (!click.isEmpty()) arguments << click;
  return run(arguments);
}

QString DesktopBus::tooltip() const { return run({QStringLiteral("tooltip")}).value(0); }

// No output and a first line that is not a number both give -1, which keeps them apart from a true
// count of 0.
int DesktopBus::settle() const {
  const QStringList answer = run({QStringLiteral("settle")});
  bool ok = false;
  const int count = answer.isEmpty() ? -1 : answer.first().toInt(&ok);
  return ok ? count : -1;
}
