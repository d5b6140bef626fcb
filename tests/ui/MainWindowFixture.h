#pragma once

#include <memory>

#include <QStringList>

#include "client/frontend/Frontend.h"
#include "client/ui/StatusBanner.h"
#include "client/ui/btn_loginout.h"
#include "tests/support/ForwardingFrontend.h"
#include "tests/support/ScriptedFrontend.h"
#include "tests/support/SessionFixture.h"

// The scripted front end's records, with the banner lines also shown in the window's banner as
// the window client does (what the banner held after each line is kept).
class WindowFrontend final : public ForwardingFrontend {
 public:
  WindowFrontend(ScriptedFrontend& script, btn_loginout& window) : ForwardingFrontend(script), window_(window) {}
  void statusBanner(const QString& text) override {
    inner_.statusBanner(text);
    window_.showMsg(text);
    shown << window_.banner()->text();
  }

  QStringList shown;

 private:
  btn_loginout& window_;
};

// A main window on a fresh program folder with an account of its own on the dev service.
class MainWindowTest : public SessionTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new window (the old one, if any, is closed without the closing sequence's requests
  // being counted by the caller) with the front end routed through it.
  btn_loginout& openWindow();
  // Types the credentials (entering the password box) and clicks 登 陆; true when logged in.
  bool clickLogin(const QString& name, const QString& pass, bool remember = false);
  // Waits (bounded) until a file exists; false when it never came.
  bool waitForFile(const QString& path, int limitMs = 10000) const;
  // A stand-in program in the folder that writes its arguments, one a line, to NAME.args.
  void recordingProgram(const QString& name) const;
  QStringList recordedArguments(const QString& name) const;
  // The server.asp actions sent for the account, in order.
  QStringList actions() const;

  std::unique_ptr<btn_loginout> window;
  std::unique_ptr<WindowFrontend> front;
};
