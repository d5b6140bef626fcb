#pragma once

#include <functional>

class QWidget;

// Runs `action` with the modal window once one is open (checked from the event loop, so it
// works from inside a nested exec()); gives up after `limitMs`, closing whatever is modal.
void whenModal(std::function<void(QWidget*)> action, int limitMs = 5000);
