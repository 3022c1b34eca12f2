#include "app/Cli.h"
#include "app/Gallery.h"
#include "app/WindowCommand.h"

#include "app/ImageFile.h"

#include <csignal>
#include <cstring>

int main(int argc, char** argv)
{
    // Beyond a file-size limit a write is to fail and be reported, with the
    // database rolled back, instead of the signal ending the run unheard.
    std::signal(SIGXFSZ, SIG_IGN);
    using brimora::app::checkedOutput;
    // A desktop program first: with no command it opens its window.
    if (argc < 2)
        return checkedOutput(brimora::app::runWindowCommand(1, argv));
    if (std::strcmp(argv[1], "window") == 0)
        return checkedOutput(brimora::app::runWindowCommand(argc - 1, argv + 1));
    if (std::strcmp(argv[1], "design") == 0)
        return checkedOutput(brimora::app::runDesignCommand(argc - 1, argv + 1));
    if (std::strcmp(argv[1], "gallery") == 0)
        return checkedOutput(brimora::app::runGallery(argc - 1, argv + 1));
    return brimora::app::runCli(argc, argv);
}
