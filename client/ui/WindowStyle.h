#pragma once

#include <QtGlobal>

class QWidget;

// The window-style functions the borderless windows share.

// Gives a top-level window a soft drop shadow below and to the right. The shadow is a
// companion window that follows the window (shown, hidden, moved and resized with it) and
// never takes clicks or focus; it draws the shadow over a snapshot of what lies behind, so
// it looks the same with or without a compositing window manager.
void SetDropShadow(QWidget* form);

// Makes a window layered: every pixel of exactly `colour` (&H00BBGGRR) becomes transparent
// and lets clicks through to what lies beneath (the native window's shape follows its drawing); when
// `alpha` is not 0 the rest is drawn at opacity alpha/255. An `alpha` of 256 or more, read as
// an unsigned 16-bit number, changes nothing. Calling it again replaces colour and opacity.
void SetTransparent(QWidget* form, qint16 alpha, quint32 colour);
