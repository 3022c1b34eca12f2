#include "app/Cli.h"
#include "app/Gallery.h"
#include "app/WindowCommand.h"

#include <cstring>

int main(int argc, char** argv)
{
    // A desktop program first: with no command it opens its window.
    if (argc < 2)
        return brimora::app::runWindowCommand(1, argv);
    if (std::strcmp(argv[1], "window") == 0)
        return brimora::app::runWindowCommand(argc - 1, argv + 1);
    if (std::strcmp(argv[1], "design") == 0)
        return brimora::app::runDesignCommand(argc - 1, argv + 1);
    if (std::strcmp(argv[1], "gallery") == 0)
        return brimora::app::runGallery(argc - 1, argv + 1);
    return brimora::app::runCli(argc, argv);
}
