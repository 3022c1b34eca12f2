#pragma once

#include "common/OleColor.h"
#include "platform/raster/DeviceContext.h"

#include <memory>

namespace brimora::raster {
class Picture;
}

namespace brimora::tabstrip {

// Paints a piece of an image so that every pixel of one colour lets the
// destination show through. The picture is composed off-screen with a
// one-bit mask and written to the destination in one copy, so the
// destination never holds a half-drawn state.
//
// Our surfaces are 32-bit and have no palettes, so where the platform
// would realise a halftone palette the colours are simply used as they
// are; the class therefore keeps no state.
class cImageManipulation {
public:
    // Copies Width x Height from (xSrc, ySrc) of hdcSrc to (xDest, yDest) of
    // hDCDest, leaving the destination where the source has clrMask (a
    // system colour taken from systemColors). A monochrome source shows in
    // hdcSrc's background (1) and text (0) colours. Neither context's tools
    // or colours change.
    void PaintTransparentDC(raster::DeviceContext& hDCDest, int xDest, int yDest, int Width, int Height,
                            const raster::DeviceContext& hdcSrc, int xSrc, int ySrc, OleColor clrMask,
                            const SystemColors& systemColors) const;

    // The same for a picture: a bitmap goes through PaintTransparentDC; an
    // icon carries its own transparency and is drawn with it, scaled to
    // Width x Height at (xDest, yDest), without regard to the mask colour;
    // none paints nothing.
    void PaintTransparentPicture(raster::DeviceContext& hDCDest,
                                 const std::shared_ptr<const raster::Picture>& picSource, int xDest, int yDest,
                                 int Width, int Height, int xSrc, int ySrc, OleColor clrMask,
                                 const SystemColors& systemColors) const;
};

} // namespace brimora::tabstrip
