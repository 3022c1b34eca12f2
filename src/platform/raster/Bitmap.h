#pragma once

#include "common/OleColor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace brimora::raster {

enum class PixelFormat {
    Color32, // one 0x00BBGGRR word per pixel (the top byte is always 0)
    Mono1,   // one bit per pixel: 1 is white, 0 is black
};

// A device-independent pixel grid, the stand-in for both a screen-compatible
// bitmap (Color32) and a one-plane monochrome bitmap (Mono1).
//
// Every pixel is kept as a 32-bit word so that raster operations treat both
// formats alike; a Mono1 pixel is 0x000000 (bit 0) or 0xFFFFFF (bit 1).
// Rows are contiguous, top row first, stride == width.
class Bitmap {
public:
    Bitmap() = default; // 0 x 0, Color32
    Bitmap(int width, int height, PixelFormat format = PixelFormat::Color32, RgbColor fill = RgbColor{});

    // Shorthand for the shared handle a DeviceContext selects.
    static std::shared_ptr<Bitmap> create(int width, int height, PixelFormat format = PixelFormat::Color32,
                                          RgbColor fill = RgbColor{});
    // A Color32 bitmap whose pixels are left as the memory had them, for a
    // surface that its owner paints over entirely before anyone reads it:
    // filling it first would only be undone.
    static std::shared_ptr<Bitmap> createForOverwrite(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    PixelFormat format() const { return m_format; }
    bool isMono() const { return m_format == PixelFormat::Mono1; }
    bool isNull() const { return m_width <= 0 || m_height <= 0; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    // No bounds check; (x, y) must be inside.
    RgbColor pixel(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    // Stores the colour as is on Color32 (top byte dropped); on Mono1 stores
    // white when the colour is nearer white than black (monoBitFor).
    void setPixel(int x, int y, RgbColor color);
    bool bit(int x, int y) const { return pixel(x, y).value() != 0; } // for Mono1
    void setBit(int x, int y, bool on) { scanLine(y)[x] = RgbColor(on ? 0xFFFFFFu : 0u); }

    RgbColor* scanLine(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    const RgbColor* scanLine(int y) const { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    RgbColor* data() { return m_pixels.data(); }
    const RgbColor* data() const { return m_pixels.data(); }

    void fill(RgbColor color); // Mono1: mapped like setPixel

    // The pixel word a colour becomes on this format.
    RgbColor storedValue(RgbColor color) const;

    // Writes a PNG; false when the file cannot be written.
    bool savePng(const std::string& path) const;

    friend bool operator==(const Bitmap&, const Bitmap&) = default;

private:
    // Pixel memory of a large bitmap. A released block of a large size is
    // kept for the next bitmap of that size, so that a window made again,
    // or a control given a new surface at its size, writes on memory the
    // process already holds: fresh pages cost a page fault each, which
    // for a window's surfaces is more than drawing on them.
    static void* takePixelMemory(std::size_t bytes);
    static void releasePixelMemory(void* memory, std::size_t bytes) noexcept;

    // Makes room for the pixels without setting them.
    template <typename T>
    struct UninitialisedAllocator : std::allocator<T> {
        using std::allocator<T>::allocator;
        template <typename U>
        struct rebind {
            using other = UninitialisedAllocator<U>;
        };
        T* allocate(std::size_t n) { return static_cast<T*>(takePixelMemory(n * sizeof(T))); }
        void deallocate(T* p, std::size_t n) noexcept { releasePixelMemory(p, n * sizeof(T)); }
        // A pixel made without a value keeps what the memory holds: a
        // colour is a plain word, which the memory itself brings to life,
        // and setting each one first would only be undone.
        template <typename U>
        void construct(U*) noexcept
        {
            static_assert(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>);
        }
        template <typename U, typename... Args>
        void construct(U* p, Args&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };

    int m_width = 0;
    int m_height = 0;
    PixelFormat m_format = PixelFormat::Color32;
    std::vector<RgbColor, UninitialisedAllocator<RgbColor>> m_pixels;
};

// The bit a colour gets on a monochrome surface when drawn with a pen or
// brush: 1 (white) when r + g + b >= 384 (nearer white than black).
bool monoBitFor(RgbColor color);

} // namespace brimora::raster
