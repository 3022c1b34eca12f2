#include "app/Cli.h"

int main(int argc, char** argv)
{
    return brimora::app::runCli(argc, argv);
}
