#pragma once

#include <QColor>

// The skin's colours, the same as its SVG sources use. Everything a window paints by hand
// (panels, borders, labels) takes them from here.
namespace Palette {

inline const QColor kTeal{20, 120, 160};       // bands, headings, the accent
inline const QColor kCream{254, 253, 222};     // panels
inline const QColor kDarkGreen{53, 79, 0};     // figures and labels (&H00004F35)
inline const QColor kPaleGreen{243, 253, 228}; // lists (&H00E4FDF3)
inline const QColor kHairline{190, 189, 158};  // one-pixel borders: the cream's shadow
inline const QColor kShade{244, 242, 206};     // the soft inner shade of a panel
inline const QColor kPage{247, 247, 240};      // behind the panels

}  // namespace Palette
