#pragma once

// The skinned windows are drawn on the skin's own light colours whatever the desktop's theme
// is: a dark system palette would give labels and links light text on the skin's fixed white
// and cream bands. The application takes the Fusion style with its standard palette, which no
// desktop theme changes.
namespace SkinPalette {

// Call once the QApplication exists, before the first window.
void apply();

}  // namespace SkinPalette
