#include "app/Cli.h"
#include "app/ImageFile.h"
#include "controls/host/ControlsRuntime.h"

#include <csignal>

int main(int argc, char** argv)
{
    // Beyond a file-size limit a write is to fail and be reported, with the
    // database rolled back, instead of the signal ending the run unheard.
    std::signal(SIGXFSZ, SIG_IGN);
    // What the controls share (the screen they paint for, their registry,
    // the Qt host's windows and timers) lives as long as the program.
    const brimora::host::ControlsRuntime controls;
    return brimora::app::checkedOutput(brimora::app::runCli(argc, argv));
}
