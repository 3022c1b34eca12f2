#pragma once

namespace brimora::app {

// `brimora window [-C DIR] [--screenshot OUT.png [--tab 1|2]]`; argv[0] is
// "window". Also what `brimora` with no command runs.
int runWindowCommand(int argc, char** argv);

} // namespace brimora::app
