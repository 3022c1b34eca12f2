#include "platform/dao/pg/KeySet.h"

#include <algorithm>

namespace brimora::dao::pg {

namespace {

// Zero marks an empty slot; a hash is stored with its lowest bit set, which
// leaves 63 bits to tell codes apart.
std::uint64_t stored(std::uint64_t hash)
{
    return hash | 1u;
}

constexpr std::uint64_t kLowMask = (std::uint64_t{1} << 48) - 1;

} // namespace

// ---- HashSet

bool HashSet::contains(std::uint64_t hash) const
{
    if (m_slots.empty())
        return false;
    const std::uint64_t key = stored(hash);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = (key >> 1) & mask;; i = (i + 1) & mask) {
        if (m_slots[i] == key)
            return true;
        if (m_slots[i] == 0)
            return false;
    }
}

bool HashSet::insert(std::uint64_t hash)
{
    if ((m_count + 1) * 2 > m_slots.size()) {
        std::vector<std::uint64_t> old(m_slots.empty() ? 1024 : m_slots.size() * 2, 0);
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (std::uint64_t key : old) {
            if (!key)
                continue;
            std::size_t i = (key >> 1) & mask;
            while (m_slots[i])
                i = (i + 1) & mask;
            m_slots[i] = key;
        }
    }
    const std::uint64_t key = stored(hash);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = (key >> 1) & mask;; i = (i + 1) & mask) {
        if (m_slots[i] == key)
            return false;
        if (m_slots[i] == 0) {
            m_slots[i] = key;
            ++m_count;
            return true;
        }
    }
}

void HashSet::reset()
{
    std::fill(m_slots.begin(), m_slots.end(), 0);
    m_count = 0;
}

void HashSet::clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_count = 0;
}

std::vector<std::uint64_t> HashSet::values() const
{
    std::vector<std::uint64_t> out;
    out.reserve(m_count);
    for (std::uint64_t key : m_slots)
        if (key)
            out.push_back(key);
    return out;
}

// ---- KeySet

KeySet::KeySet() = default;
KeySet::~KeySet() = default;

std::uint64_t KeySet::low(std::size_t i) const
{
    const std::uint16_t* words = m_chunks[i >> kChunkBits].get() + (i & (kChunk - 1)) * 3;
    return std::uint64_t{words[0]} << 32 | std::uint64_t{words[1]} << 16 | words[2];
}

void KeySet::setLow(std::size_t i, std::uint64_t value)
{
    std::uint16_t* words = m_chunks[i >> kChunkBits].get() + (i & (kChunk - 1)) * 3;
    words[0] = static_cast<std::uint16_t>(value >> 32);
    words[1] = static_cast<std::uint16_t>(value >> 16);
    words[2] = static_cast<std::uint16_t>(value);
}

bool KeySet::contains(std::uint64_t hash) const
{
    if (m_stored > 0) {
        const std::uint64_t key = stored(hash);
        const std::size_t bucket = key >> 48;
        const std::uint64_t wanted = key & kLowMask;
        std::size_t first = m_start[bucket];
        std::size_t count = m_start[bucket + 1] - first;
        // Lower bound within the bucket's sorted run.
        while (count > 0) {
            const std::size_t half = count / 2;
            if (low(first + half) < wanted) {
                first += half + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        if (first < m_start[bucket + 1] && low(first) == wanted)
            return true;
    }
    return m_fresh.contains(hash);
}

void KeySet::insert(std::uint64_t hash)
{
    if (contains(hash))
        return;
    m_fresh.insert(hash);
    if (m_fresh.size() >= std::max(kFreshMin, m_stored / 16))
        mergeFresh();
}

void KeySet::mergeFresh()
{
    // Beyond what the directory counts, the hashes stay where they are.
    if (m_stored + m_fresh.size() > UINT32_MAX)
        return;
    std::vector<std::uint64_t> fresh = m_fresh.values();
    m_fresh.reset();
    std::sort(fresh.begin(), fresh.end());
    const std::size_t total = m_stored + fresh.size();
    while (m_chunks.size() * kChunk < total)
        m_chunks.push_back(std::make_unique<std::uint16_t[]>(kChunk * 3));
    if (m_start.empty())
        m_start.assign(kBuckets + 1, 0);

    // Merged from the back, so that the sorted store is its own target.
    std::size_t bucket = kBuckets - 1;
    std::size_t i = m_stored;
    std::size_t j = fresh.size();
    std::size_t k = total;
    while (j > 0) {
        if (i > 0) {
            while (m_start[bucket] >= i)
                --bucket;
            const std::uint64_t old = std::uint64_t{bucket} << 48 | low(i - 1);
            if (old > fresh[j - 1]) {
                setLow(--k, old & kLowMask);
                --i;
                continue;
            }
        }
        setLow(--k, fresh[j - 1] & kLowMask);
        --j;
    }
    // Each bucket starts later by the fresh hashes of the buckets before it.
    std::size_t before = 0;
    std::size_t next = 0;
    for (std::size_t b = 0; b <= kBuckets; ++b) {
        while (next < fresh.size() && (fresh[next] >> 48) < b) {
            ++before;
            ++next;
        }
        m_start[b] += static_cast<std::uint32_t>(before);
    }
    m_stored = total;
}

void KeySet::clear()
{
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_start.clear();
    m_start.shrink_to_fit();
    m_stored = 0;
    m_fresh.clear();
}

} // namespace brimora::dao::pg
