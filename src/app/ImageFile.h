#pragma once

#include "common/Failure.h"

#include <string>

class QImage;

namespace brimora::app {

// Writes the image as a PNG file. The path is used as the bytes it is, so a
// name that is not valid UTF-8 names the very file it names on the command
// line. Every write and the close are checked: on a full disk or beyond a
// file-size limit the failure says why (about the path), and a regular file
// left half written is removed.
Result<void> writePng(const QImage& image, const std::string& path);

// Flushes standard output and says on standard error when what was printed
// did not all reach it (a full disk, a closed pipe). Returns `status`, or
// 2 when the output was lost, so that a cut report is never a success.
int checkedOutput(int status);

} // namespace brimora::app
