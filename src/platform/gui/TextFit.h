#pragma once
// Controls placed at fixed positions were laid out for one dialog font; with
// the fonts here their captions can need more room. These helpers measure a
// control's caption with its own font metrics and grow the control to it,
// keeping its top-left corner.

class QMessageBox;
class QString;
class QWidget;

namespace mv {

// The width a caption control (label, button, check box, option button)
// needs to show its whole text; for a wrapping label, the widest word.
int TextFitWidth(const QWidget* w);
// The width a push button needs to show this caption whole.
int ButtonFitWidth(const QWidget* button, const QString& caption);
// The height it needs at the given width (a wrapping label: all its lines).
int TextFitHeight(const QWidget* w, int width);
// Grows w to TextFitWidth and TextFitHeight where its geometry is smaller;
// returns its new right edge (x + width).
int GrowToText(QWidget* w);

// A message box is as wide as its text, and a short text leaves its caption
// too narrow for the title beside the window manager's icon and buttons (a
// title shown as "Fo... ror"). TitleFitWidth is the width a window needs to
// show the title whole in a caption's bold face; KeepTitleWhole makes the
// box at least that wide. Called once the box has its title.
int TitleFitWidth(const QString& title);
void KeepTitleWhole(QMessageBox& box);

} // namespace mv
