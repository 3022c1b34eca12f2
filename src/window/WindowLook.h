#pragma once

#include "common/OleColor.h"

#include <QColor>
#include <QPalette>

namespace brimora::window {

// A colour of the window's (a system colour resolved) as Qt's.
QColor qcolor(OleColor color);

// Maps the faces the window was designed with to the ones a Linux desktop
// has, for the whole process; whatever draws the window's controls (the
// gallery too) draws them in the window's faces.
void substituteFonts();

// Windows' own light scheme, whatever the desktop's theme says.
QPalette lightPalette();

// The program's look for the whole application, set once where the
// application starts, before its first window: the window's faces, its
// style (Fusion, the same on every desktop) and its light palette, so that
// message boxes and file dialogs match the window and a dark desktop
// theme does not put dark text on its white boxes.
void adoptApplicationLook();

} // namespace brimora::window
