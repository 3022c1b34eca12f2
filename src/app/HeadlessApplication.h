#pragma once

namespace brimora::app {

// The Qt application object of a command that draws without showing a
// window (the gallery sheets): on Qt's offscreen platform unless
// QT_QPA_PLATFORM names another. Made once, at the command's start, and
// kept for the rest of the process; an existing one is kept as it is.
// `widgets`: a QApplication (for property pages) instead of a plain GUI
// application, which is all the controls' drawing needs.
void makeHeadlessApplication(bool widgets = false);

} // namespace brimora::app
