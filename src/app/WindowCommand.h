#pragma once

namespace brimora::app {

// `brimora window [-C DIR] [--screenshot OUT.png [--tab 1|2]]`; argv[0] is
// "window". Also what `brimora` with no command runs.
int runWindowCommand(int argc, char** argv);

// Whether Qt has somewhere to show a window (a display, or a platform
// named outright).
bool hasDisplay();

// `brimora design [--form FILE] [--reset] [--screenshot OUT.png [--select NAME]]`;
// argv[0] is "design".
int runDesignCommand(int argc, char** argv);

} // namespace brimora::app
