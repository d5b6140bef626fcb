#pragma once

#include "client/frontend/Frontend.h"

// A front end that hands every question to another one; a test overrides only what it watches
// (most often the banner lines).
class ForwardingFrontend : public Frontend {
 public:
  explicit ForwardingFrontend(Frontend& inner) : inner_(inner) {}
  MsgAnswer messageBox(const QString& t, const QString& c, MsgIcon i, MsgButtons b) override {
    return inner_.messageBox(t, c, i, b);
  }
  void notice(const QString& text) override { inner_.notice(text); }
  std::optional<QString> inputBox(const QString& p, const QString& t, const QString& i) override {
    return inner_.inputBox(p, t, i);
  }
  void statusBanner(const QString& text) override { inner_.statusBanner(text); }
  void openAddress(const QUrl& address) override { inner_.openAddress(address); }

 protected:
  Frontend& inner_;
};
