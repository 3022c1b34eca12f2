#include "app/Gallery.h"

#include <cstdio>

namespace brimora::app {

int runGallery(int, char**)
{
    std::fprintf(stderr, "brimora gallery: the push button renderer is not part of this build yet\n");
    return 1;
}

} // namespace brimora::app
