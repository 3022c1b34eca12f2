#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("brimora %d.%d.%d\n", BRIMORA_VERSION_MAJOR, BRIMORA_VERSION_MINOR,
                    BRIMORA_VERSION_PATCH);
        return 0;
    }
    std::fprintf(stderr, "usage: brimora --version\n");
    return 1;
}
