#pragma once

#include "common/Failure.h"
#include "platform/raster/Bitmap.h"
#include "platform/raster/Screen.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace brimora::raster {

class DeviceContext;

// The platform's picture types.
enum class PictureType { None = 0, Bitmap = 1, Metafile = 2, Icon = 3 };

// An immutable picture as hosts and property bags hand it around, always
// through std::shared_ptr<const Picture>.
//  - Bitmap: a Color32 bitmap (no transparency of its own).
//  - Icon: a Color32 colour image plus an 8-bit alpha plane (an icon's mask
//    becomes alpha 0 / 255).
class Picture {
public:
    static std::shared_ptr<const Picture> fromBitmap(Bitmap bitmap);
    // alpha: width * height values, row by row; empty means opaque.
    static std::shared_ptr<const Picture> fromIcon(Bitmap color, std::vector<std::uint8_t> alpha = {});

    // BMP, PNG, ICO, ... (whatever Qt's image readers read). ".ico"/".cur"
    // content gives an Icon, anything else a Bitmap. A failure says the
    // reader's reason, about the file's path (nothing for memory).
    static Result<std::shared_ptr<const Picture>> loadFile(const std::string& path);
    static Result<std::shared_ptr<const Picture>> loadMemory(std::span<const std::uint8_t> bytes);
    // Bytes that loadMemory turns back into an equal picture of the same
    // type: PNG for a bitmap, ICO for an icon.
    std::vector<std::uint8_t> saveMemory() const;

    PictureType type() const { return m_type; }
    int width() const { return m_bitmap->width(); }
    int height() const { return m_bitmap->height(); }
    // Size in hundredths of a millimetre on a screen (Screen.h).
    int widthHimetric(const ScreenMetrics& screen) const;
    int heightHimetric(const ScreenMetrics& screen) const;

    // The colour image; for a Bitmap picture the "handle" a context can
    // select to copy from. Treat it as read-only: the picture is shared.
    const std::shared_ptr<Bitmap>& bitmap() const { return m_bitmap; }
    const std::vector<std::uint8_t>& alpha() const { return m_alpha; } // icons; may be empty
    std::uint8_t alphaAt(int x, int y) const
    {
        return m_alpha.empty() ? 255 : m_alpha[static_cast<std::size_t>(y) * width() + x];
    }

    // CopyImage: the same picture scaled to width x height (nearest
    // neighbour, so no new colours appear); 0 keeps that dimension. Null when
    // a size is negative or the picture is empty.
    std::shared_ptr<const Picture> copyScaled(int width, int height) const;

    // DrawIconEx (normal drawing): the picture at (x, y), scaled (nearest) to
    // width x height when they are above 0, blended by its alpha onto the
    // context's surface within its clip. A Bitmap picture draws opaque.
    void drawIcon(DeviceContext& dc, int x, int y, int width = 0, int height = 0) const;

private:
    Picture() = default;
    PictureType m_type = PictureType::None;
    std::shared_ptr<Bitmap> m_bitmap;
    std::vector<std::uint8_t> m_alpha;
};

} // namespace brimora::raster
