#pragma once

class QWidget;

// The gallery's section of popup windows: each launcher opens the real window (the choice menu,
// the notice window, the message and input boxes) and reports what it answered.
QWidget* galleryPopupsSection(QWidget* parent);
