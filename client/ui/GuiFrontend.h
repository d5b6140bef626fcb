#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "client/frontend/Frontend.h"

// The window client's answers to the core: the skin's message and input boxes, the notice
// window, the main window's status banner, the system browser.
class GuiFrontend final : public Frontend {
 public:
  using BannerHandler = std::function<void(const QString&)>;

  explicit GuiFrontend(QWidget* owner = nullptr);

  // The window the boxes open over (the main window once it exists).
  void setOwner(QWidget* owner) { owner_ = owner; }
  // The main window's status banner; until one is set banner lines are dropped.
  void setStatusBanner(BannerHandler handler) { banner_ = std::move(handler); }

  MsgAnswer messageBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override;
  void notice(const QString& text) override;
  std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& initial) override;
  void statusBanner(const QString& text) override;
  // Only web addresses (http, https) are opened; anything else is logged and left alone.
  void openAddress(const QUrl& address) override;

 private:
  QPointer<QWidget> owner_;
  BannerHandler banner_;
};
