#pragma once

// Internal to the server engine: sets of 64-bit hashes of a table's codes,
// enough to say whether a code was met without holding the codes.

#include <cstdint>
#include <memory>
#include <vector>

namespace brimora::dao::pg {

// Open addressing, at most half full: 16 bytes a key. For sets that stay
// small (one batch) or that are merged away when they grow.
class HashSet {
public:
    bool contains(std::uint64_t hash) const;
    // True when the hash was not there.
    bool insert(std::uint64_t hash);
    // Empties the set and keeps its room for the next one.
    void reset();
    // Empties the set and gives its room back.
    void clear();
    std::size_t size() const { return m_count; }
    // Every hash held, in no order.
    std::vector<std::uint64_t> values() const;

private:
    std::vector<std::uint64_t> m_slots;
    std::size_t m_count = 0;
};

// A table's keys, about 6 bytes each: every hash is needed to answer a
// seek exactly, so the set grows with the table, but by as little as an
// exact set of 64-bit hashes can. The top 16 bits of a hash choose a
// bucket, which a directory maps to a run of the sorted store; the store
// keeps the other 48 bits. New hashes go to a small HashSet first and are
// merged into the sorted store, in place, whenever that holds a sixteenth
// of the store, so no copy of the whole set is ever made.
class KeySet {
public:
    KeySet();
    ~KeySet();
    KeySet(const KeySet&) = delete;
    KeySet& operator=(const KeySet&) = delete;

    bool contains(std::uint64_t hash) const;
    void insert(std::uint64_t hash);
    void clear();
    std::size_t size() const { return m_stored + m_fresh.size(); }

private:
    static constexpr unsigned kChunkBits = 16;
    static constexpr std::size_t kChunk = std::size_t{1} << kChunkBits;
    static constexpr std::size_t kBuckets = std::size_t{1} << 16;
    static constexpr std::size_t kFreshMin = 65536;

    std::uint64_t low(std::size_t i) const;
    void setLow(std::size_t i, std::uint64_t value);
    void mergeFresh();

    // 48-bit values, three 16-bit words each, in chunks that are added
    // without moving the ones before.
    std::vector<std::unique_ptr<std::uint16_t[]>> m_chunks;
    std::size_t m_stored = 0;
    // Bucket b is the run [m_start[b], m_start[b + 1]); empty until the
    // first merge.
    std::vector<std::uint32_t> m_start;
    HashSet m_fresh;
};

} // namespace brimora::dao::pg
