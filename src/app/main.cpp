#include "app/Cli.h"
#include "app/Gallery.h"

#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "gallery") == 0)
        return brimora::app::runGallery(argc - 1, argv + 1);
    return brimora::app::runCli(argc, argv);
}
