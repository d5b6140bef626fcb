#include "tests/ui/MainWindowFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QUrlQuery>

#include "client/ui/Button.h"
#include "client/ui/LoginPanel.h"
#include "platform/EventWait.h"

void MainWindowTest::SetUp() {
  SessionTest::SetUp();
  if (HasFatalFailure()) return;
  openWindow();
}

void MainWindowTest::TearDown() {
  setFrontend(ui.get());
  front.reset();
  window.reset();
  SessionTest::TearDown();
}

btn_loginout& MainWindowTest::openWindow() {
  setFrontend(ui.get());
  front.reset();
  // Destroyed before the next line, because assigning a new window directly would create it while
  // the old one still existed.
  window.reset();
  window = std::make_unique<btn_loginout>();
  front = std::make_unique<WindowFrontend>(*ui, *window);
  setFrontend(front.get());
  return *window;
}

bool MainWindowTest::clickLogin(const QString& name, const QString& pass, bool remember) {
  LoginPanel* panel = window->loginPanel();
  panel->nologintext(0)->setText(name);
  // Clicked before typing, because entering the box empties it of a remembered digest.
  QTest::mouseClick(panel->nologintext(1), Qt::LeftButton);  // entering the box: pMode 0
  QTest::keyClicks(panel->nologintext(1), pass);
  // Toggles only on a difference, since a second toggle would undo the wanted state.
  if (remember != panel->RememberPass()) panel->toggleRemember();
  QTest::mouseClick(panel->Btn_login(), Qt::LeftButton);
  return window->IsLogin();
}

bool MainWindowTest::waitForFile(const QString& path, int limitMs) const {
  QElapsedTimer clock;
  clock.start();
  // The stand-ins write their record whole (a rename), so it is complete once it exists.
  while (!QFile::exists(path)) {
    if (clock.elapsed() > limitMs) return false;
    EventWait::step();
  }
  return true;
}

void MainWindowTest::recordingProgram(const QString& name) const {
  // Writes $0 first, so the record begins with the program's own path.
  const QString script = QStringLiteral(
                             "#!/bin/sh\nout=\"$(dirname \"$0\")/%1.args\"\n"
                             "{ for a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.part\"\n"
                             "mv \"$out.part\" \"$out\"\n")
                             .arg(name);
  folder->write(name, script.toUtf8());
  QFile::setPermissions(folder->file(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList MainWindowTest::recordedArguments(const QString& name) const {
  QStringList lines = QString::fromUtf8(folder->read(name + QStringLiteral(".args"))).split(QLatin1Char('\n'));
  // Drops the empty piece after the last newline; an empty argument would vanish too.
  lines.removeAll(QString());
  return lines;
}

QStringList MainWindowTest::actions() const {
  QStringList out;
  for (const QString& query : queriesOf(QStringLiteral("server.asp")))
    out << QUrlQuery(query).queryItemValue(QStringLiteral("action"));
  return out;
}
