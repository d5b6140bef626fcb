/*
 * Holds the process's current front end and falls back to a silent one, which picks the first
 * button, gives no input and shows nothing.
 */
#include "client/frontend/Frontend.h"

namespace {

class SilentFrontend final : public Frontend {
 public:
  MsgAnswer messageBox(const QString&, const QString&, MsgIcon, MsgButtons buttons) override {
    switch (buttons) {
      case MsgButtons::Ok:
      case MsgButtons::OkCancel: return MsgAnswer::Ok;
      case MsgButtons::AbortRetryIgnore: return MsgAnswer::Abort;
      case MsgButtons::YesNoCancel:
      case MsgButtons::YesNo: return MsgAnswer::Yes;
      case MsgButtons::RetryCancel: return MsgAnswer::Retry;
    }
    return MsgAnswer::Ok;
  }
  void notice(const QString&) override {}
  std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
  void statusBanner(const QString&) override {}
  void openAddress(const QUrl&) override {}
};

// Not owned: whoever installs a front end must keep it alive while it is set.
Frontend* g_frontend = nullptr;

}  // namespace

Frontend& frontend() {
  static SilentFrontend silent;
  return g_frontend ? *g_frontend : silent;
}

// Null brings the silent front end back.
void setFrontend(Frontend* f) { g_frontend = f; }
