#include "app/Cli.h"
#include "app/ImageFile.h"

#include <csignal>

int main(int argc, char** argv)
{
    // Beyond a file-size limit a write is to fail and be reported, with the
    // database rolled back, instead of the signal ending the run unheard.
    std::signal(SIGXFSZ, SIG_IGN);
    return brimora::app::checkedOutput(brimora::app::runCli(argc, argv));
}
