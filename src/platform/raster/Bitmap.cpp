#include "platform/raster/Bitmap.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

namespace brimora::raster {

bool monoBitFor(RgbColor color)
{
    return redOf(color) + greenOf(color) + blueOf(color) >= 384;
}

namespace {

// Blocks from this size up are kept when released. Below it the C library's
// heap reuses memory well; above it (128 KiB by default) a block is mapped
// afresh for each request and given back when released.
constexpr std::size_t kKeptFrom = 64 * 1024;

// A few released blocks, with a bound on what they hold together: a window
// has one or two surfaces this large. The newest are kept: a size just
// given back is the likeliest to be asked for again, and sizes that stop
// coming (a control resized step by step) leave as new ones arrive.
struct SparePixels {
    static constexpr std::size_t kBlocks = 4;
    static constexpr std::size_t kMostBytes = 4 * 1024 * 1024;
    struct Block {
        void* memory = nullptr;
        std::size_t bytes = 0;
        std::uint64_t released = 0; // when, in releases
    };
    std::mutex mutex;
    std::array<Block, kBlocks> blocks{};
    std::size_t held = 0;
    std::uint64_t releases = 0;
};

SparePixels& spares()
{
    // Never destroyed: bitmaps may be released while statics are torn down.
    static SparePixels* s = new SparePixels;
    return *s;
}

} // namespace

void* Bitmap::takePixelMemory(std::size_t bytes)
{
    if (bytes >= kKeptFrom) {
        SparePixels& s = spares();
        const std::lock_guard lock(s.mutex);
        for (SparePixels::Block& b : s.blocks) {
            if (b.memory && b.bytes == bytes) {
                s.held -= b.bytes;
                return std::exchange(b, {}).memory;
            }
        }
    }
    void* memory = std::malloc(std::max<std::size_t>(bytes, 1));
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void Bitmap::releasePixelMemory(void* memory, std::size_t bytes) noexcept
{
    if (!memory)
        return;
    if (bytes >= kKeptFrom && bytes <= SparePixels::kMostBytes) {
        SparePixels& s = spares();
        const std::lock_guard lock(s.mutex);
        auto empty = [&] {
            return std::find_if(s.blocks.begin(), s.blocks.end(), [](const auto& b) { return !b.memory; });
        };
        // Room is made by letting go of the longest kept.
        while (s.held + bytes > SparePixels::kMostBytes || empty() == s.blocks.end()) {
            auto oldest = s.blocks.end();
            for (auto b = s.blocks.begin(); b != s.blocks.end(); ++b)
                if (b->memory && (oldest == s.blocks.end() || b->released < oldest->released))
                    oldest = b;
            s.held -= oldest->bytes;
            std::free(std::exchange(*oldest, {}).memory);
        }
        auto slot = empty();
        *slot = {memory, bytes, ++s.releases};
        s.held += bytes;
        return;
    }
    std::free(memory);
}

Bitmap::Bitmap(int width, int height, PixelFormat format, RgbColor fill)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_format(format)
{
    if (m_width == 0 || m_height == 0)
        m_width = m_height = 0;
    m_pixels.assign(static_cast<std::size_t>(m_width) * m_height, storedValue(fill));
}

std::shared_ptr<Bitmap> Bitmap::create(int width, int height, PixelFormat format, RgbColor fill)
{
    return std::make_shared<Bitmap>(width, height, format, fill);
}

std::shared_ptr<Bitmap> Bitmap::createForOverwrite(int width, int height)
{
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->m_width = std::max(width, 0);
    bitmap->m_height = std::max(height, 0);
    if (bitmap->m_width == 0 || bitmap->m_height == 0)
        bitmap->m_width = bitmap->m_height = 0;
    bitmap->m_pixels.resize(static_cast<std::size_t>(bitmap->m_width) * bitmap->m_height);
    return bitmap;
}

RgbColor Bitmap::storedValue(RgbColor color) const
{
    if (m_format == PixelFormat::Mono1)
        return RgbColor(monoBitFor(color) ? 0xFFFFFFu : 0u);
    return RgbColor(color.value() & 0xFFFFFFu);
}

void Bitmap::setPixel(int x, int y, RgbColor color)
{
    scanLine(y)[x] = storedValue(color);
}

void Bitmap::fill(RgbColor color)
{
    std::fill(m_pixels.begin(), m_pixels.end(), storedValue(color));
}

bool Bitmap::savePng(const std::string& path) const
{
    QImage image(m_width, m_height, QImage::Format_RGB32);
    for (int y = 0; y < m_height; ++y) {
        const RgbColor* src = scanLine(y);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < m_width; ++x)
            dst[x] = qRgb(redOf(src[x]), greenOf(src[x]), blueOf(src[x]));
    }
    return image.save(QString::fromStdString(path), "PNG");
}

} // namespace brimora::raster
