#pragma once

namespace brimora::app {

// `brimora gallery ...`: renders push buttons to a PNG. argv[0] is "gallery".
int runGallery(int argc, char** argv);

} // namespace brimora::app
