#pragma once

#include <QColor>

// The skin's colours, the same as its SVG sources use. Everything a window paints or styles by
// hand (panels, borders, labels, text boxes, lists) takes them from here.
namespace Palette {

inline const QColor kTeal{20, 120, 160};          // bands, headings, the accent
inline const QColor kDeepTeal{14, 95, 128};       // the teal's shade: under the bands, rings
inline const QColor kCream{254, 253, 222};        // panels
inline const QColor kDarkGreen{53, 79, 0};        // figures and labels (&H00004F35)
inline const QColor kPaleGreen{243, 253, 228};    // lists (&H00E4FDF3)
inline const QColor kHairline{190, 189, 158};     // one-pixel borders: the cream's shadow
inline const QColor kShade{244, 242, 206};        // the soft inner shade of a panel
inline const QColor kPage{247, 247, 240};         // behind the panels
inline const QColor kWhite{255, 255, 255};        // words on the teal, the face of text boxes
inline const QColor kDisabledText{112, 120, 92};  // readable, yet plainly paler than the dark green

// The parts of the controls the windows style, by what they colour.
inline const QColor& kLabelText = kDarkGreen;
inline const QColor& kBoxFace = kWhite;        // text boxes and dialog buttons
inline const QColor& kBoxText = kDarkGreen;    // their words, and the words of lists
inline const QColor& kBoxBorder = kHairline;   // a text box at rest, a list
inline const QColor& kActiveBorder = kTeal;    // a text box taking input, a dialog button
inline const QColor& kFocusRing = kDeepTeal;   // the dialog button with the focus
inline const QColor& kHoverFace = kPaleGreen;  // a dialog button under the pointer
inline const QColor& kListFace = kPaleGreen;
inline const QColor& kSelection = kTeal;  // chosen text and list lines, a pressed button
inline const QColor& kSelectionText = kWhite;
inline const QColor& kBandText = kWhite;  // words on a teal band

}  // namespace Palette
