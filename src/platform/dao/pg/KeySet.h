#pragma once

// Internal to the server engine: sets of 64-bit hashes of a table's codes,
// enough to say whether a code was met without holding the codes.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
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

    // The hashes held (lowest bit set), ascending, sorted where they lie:
    // no copy of the set is made. Until reset() or unsort(), the set
    // answers nothing.
    std::span<const std::uint64_t> sortInPlace();
    // Makes a sorted set a set again, when what it was sorted for failed.
    void unsort();

private:
    std::vector<std::uint64_t> m_slots;
    std::size_t m_count = 0;
};

// A table's keys, exactly: every hash is needed to answer a seek, but only
// a bounded part of them is held in memory, so that a table of millions of
// codes costs what one of a hundred thousand does.
//
// The top 16 bits of a hash choose a bucket, which a directory maps to a
// run of a sorted store; the store keeps the other 48 bits (6 bytes a key).
// New hashes go to a HashSet first and are merged into the store whenever
// that holds a fixed number of them. A small store lives in memory and is
// merged in place; once it would outgrow its room, the store moves to an
// unlinked temporary file, which each merge writes anew by streaming the
// old one beside the sorted fresh hashes, and the room keeps the file's
// first keys. A lookup past them is one read of its bucket's run, about 15
// keys at a million; an empty bucket, and most keys a bounded filter of
// the buckets rules out, need none, nor do keys sought in the order they
// came (see logKey). The files' pages are the system's cache, not ours.
//
// A store that cannot be written or read (no temporary folder, a full
// disk) throws dao::Error: never an answer the set cannot vouch for. A
// failed merge leaves the set as it was before it.
class KeySet {
public:
    struct Limits {
        // Where the store's file goes; empty: $TMPDIR, else /tmp.
        std::filesystem::path directory;
        // Keys the store holds in memory before it moves to a file.
        std::size_t memoryKeys = 98304;
        // Fresh hashes held before a merge (16 bytes each).
        std::size_t freshKeys = std::size_t{1} << 16;
    };

    KeySet();
    explicit KeySet(Limits limits);
    ~KeySet();
    KeySet(const KeySet&) = delete;
    KeySet& operator=(const KeySet&) = delete;

    bool contains(std::uint64_t hash) const;
    void insert(std::uint64_t hash);
    // Empties the set, gives its memory back and closes its file.
    void clear();
    std::size_t size() const { return m_stored + m_fresh.size(); }
    // Whether the store has moved to a file.
    bool inFile() const { return m_file >= 0; }

private:
    static constexpr std::size_t kBuckets = std::size_t{1} << 16;

    bool storeHas(std::uint64_t key) const;
    void read(std::size_t first, std::size_t count, unsigned char* out) const;
    void mergeFresh();
    void mergeInMemory(std::span<const std::uint64_t> fresh);
    void mergeIntoFile(std::span<const std::uint64_t> fresh);
    void holdHead();
    void logKey(std::uint64_t key);
    std::uint64_t logged(std::size_t i) const;
    bool predicted(std::uint64_t key) const;
    void dropLog();
    int createFile() const;
    std::filesystem::path directory() const;

    Limits m_limits;
    // The last answer: a seek, the store and the insert that follows all
    // ask for the same code, and only the first needs to read.
    mutable std::uint64_t m_lastKey = 0;
    mutable bool m_lastFound = false;
    // The sorted store: 6 bytes a key, big-endian, in m_file once it has
    // one. m_memory (room for m_limits.memoryKeys, touched only as it
    // fills) holds its first m_held keys: all of them until the file.
    std::unique_ptr<unsigned char[]> m_memory;
    std::size_t m_held = 0;
    int m_file = -1;
    std::size_t m_stored = 0;
    // Bucket b is the run [m_start[b], m_start[b + 1]); empty until the
    // first merge.
    std::vector<std::uint32_t> m_start;
    HashSet m_fresh;
    // With the store in a file, 64 bits a bucket, three of them set by
    // each key: most codes that are not there are told without a read.
    std::unique_ptr<std::uint64_t[]> m_filter;

    // Every key in the order it came (64 bits each), in a file of its own
    // past the first block, and the position of the next one expected.
    static constexpr std::size_t kLogBlock = 4096;
    static constexpr std::size_t kLookAhead = 8;
    int m_log = -1;
    mutable bool m_logBroken = false;
    std::size_t m_logged = 0;
    std::size_t m_logFlushed = 0;
    std::unique_ptr<std::uint64_t[]> m_logOut;
    mutable std::unique_ptr<std::uint64_t[]> m_logIn;
    mutable std::size_t m_logInFirst = 0;
    mutable std::size_t m_logInCount = 0;
    mutable std::size_t m_logNext = 0;
};

} // namespace brimora::dao::pg
