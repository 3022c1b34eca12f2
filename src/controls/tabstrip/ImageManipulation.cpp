#include "controls/tabstrip/ImageManipulation.h"

#include "platform/raster/Picture.h"

namespace brimora::tabstrip {

namespace {
constexpr RgbColor kWhite = rgb(255, 255, 255);
constexpr RgbColor kBlack = rgb(0, 0, 0);
} // namespace

void cImageManipulation::PaintTransparentDC(raster::DeviceContext& hDCDest, int xDest, int yDest, int Width, int Height,
                                            const raster::DeviceContext& hdcSrc, int xSrc, int ySrc, OleColor clrMask,
                                            const SystemColors& systemColors) const
{
    // An area without pixels makes no work images; every copy would be
    // without effect.
    if (Width <= 0 || Height <= 0)
        return;
    const RgbColor mask = resolveColor(clrMask, systemColors);

    // What the destination holds now. A new context draws with black text on
    // white, which the AND with the mask below relies on.
    raster::DeviceContext background(raster::Bitmap::create(Width, Height));
    background.bitBlt(0, 0, Width, Height, hDCDest, xDest, yDest, raster::rop::SrcCopy);

    // The source in colour, as it shows in its own context.
    raster::DeviceContext source(raster::Bitmap::create(Width, Height));
    source.setBkColor(hdcSrc.bkColor());
    source.setTextColor(hdcSrc.textColor());
    source.bitBlt(0, 0, Width, Height, hdcSrc, xSrc, ySrc, raster::rop::SrcCopy);

    // 1 where the source has the mask colour.
    raster::DeviceContext maskBits(raster::Bitmap::create(Width, Height, raster::PixelFormat::Mono1));
    source.setBkColor(mask);
    source.setTextColor(kWhite);
    maskBits.bitBlt(0, 0, Width, Height, source, 0, 0, raster::rop::SrcCopy);

    // Transparent pixels of the source turn black...
    source.setTextColor(kBlack);
    source.setBkColor(kWhite);
    source.bitBlt(0, 0, Width, Height, maskBits, 0, 0, raster::rop::DstAndNotSrc);
    // ...the background turns black where the source is opaque...
    background.bitBlt(0, 0, Width, Height, maskBits, 0, 0, raster::rop::SrcAnd);
    // ...and the two are merged and shown at once.
    background.bitBlt(0, 0, Width, Height, source, 0, 0, raster::rop::SrcPaint);
    hDCDest.bitBlt(xDest, yDest, Width, Height, background, 0, 0, raster::rop::SrcCopy);
}

void cImageManipulation::PaintTransparentPicture(raster::DeviceContext& hDCDest,
                                                 const std::shared_ptr<const raster::Picture>& picSource, int xDest,
                                                 int yDest, int Width, int Height, int xSrc, int ySrc, OleColor clrMask,
                                                 const SystemColors& systemColors) const
{
    if (!picSource)
        return;
    switch (picSource->type()) {
    case raster::PictureType::Bitmap: {
        const raster::DeviceContext source(picSource->bitmap());
        PaintTransparentDC(hDCDest, xDest, yDest, Width, Height, source, xSrc, ySrc, clrMask, systemColors);
        break;
    }
    case raster::PictureType::Icon:
        if (Width > 0 && Height > 0)
            picSource->drawIcon(hDCDest, xDest, yDest, Width, Height);
        break;
    case raster::PictureType::None:
    case raster::PictureType::Metafile: break;
    }
}

} // namespace brimora::tabstrip
