#include "platform/dao/pg/KeySet.h"

#include "platform/dao/Error.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>

namespace brimora::dao::pg {

namespace {

// Zero marks an empty slot; a hash is stored with its lowest bit set, which
// leaves 63 bits to tell codes apart.
std::uint64_t stored(std::uint64_t hash)
{
    return hash | 1u;
}

constexpr std::uint64_t kLowMask = (std::uint64_t{1} << 48) - 1;
constexpr std::size_t kWidth = 6;
// Keys a merge reads or writes at a time: its buffers are 24 KB each,
// whatever the size of the store.
constexpr std::size_t kBlock = 4096;
// A bucket's run read at once from the file. Longer runs (a crowded
// bucket) are narrowed by single reads first.
constexpr std::size_t kRun = 1024;

void put(unsigned char* p, std::uint64_t value)
{
    for (int i = 5; i >= 0; --i, value >>= 8)
        p[i] = static_cast<unsigned char>(value);
}

std::uint64_t get(const unsigned char* p)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 6; ++i)
        value = value << 8 | p[i];
    return value;
}

// The bits a key sets in its bucket's filter word.
std::uint64_t filterBits(std::uint64_t low)
{
    return std::uint64_t{1} << (low >> 1 & 63) | std::uint64_t{1} << (low >> 7 & 63)
           | std::uint64_t{1} << (low >> 13 & 63);
}

// Halves the sorted run [first, first + count) round `wanted` until at most
// `leave` keys are left or `wanted` is met (true). `at(i)` is the key at i:
// a run in memory is searched to the end, one in the file only while a
// single read per step saves reading the whole of it.
template <typename At>
bool narrow(std::size_t& first, std::size_t& count, std::size_t leave, std::uint64_t wanted, At at)
{
    while (count > leave) {
        const std::size_t half = count / 2;
        const std::uint64_t value = at(first + half);
        if (value == wanted)
            return true;
        if (value < wanted) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return false;
}

bool runHas(const unsigned char* run, std::size_t count, std::uint64_t wanted)
{
    std::size_t first = 0;
    return narrow(first, count, 0, wanted, [&](std::size_t i) { return get(run + i * kWidth); });
}

[[noreturn]] void fail(const char* what, const std::filesystem::path& directory, int code)
{
    throw Error(Error::Kind::Io,
                std::string("Não foi possível ") + what + " o arquivo temporário dos códigos da tabela em \""
                    + directory.string() + "\": " + std::strerror(code) + ".",
                0, directory.string());
}

// Closes a file descriptor unless it is released.
struct FileGuard {
    int fd;
    ~FileGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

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

std::span<const std::uint64_t> HashSet::sortInPlace()
{
    std::sort(m_slots.begin(), m_slots.end());
    // The empty slots, zeros, come first.
    return {m_slots.data() + (m_slots.size() - m_count), m_count};
}

void HashSet::unsort()
{
    const std::vector<std::uint64_t> keys(m_slots.end() - static_cast<std::ptrdiff_t>(m_count), m_slots.end());
    reset();
    for (std::uint64_t key : keys)
        insert(key);
}

// ---- KeySet

KeySet::KeySet() : KeySet(Limits{}) {}

KeySet::KeySet(Limits limits) : m_limits(std::move(limits)) {}

KeySet::~KeySet()
{
    if (m_file >= 0)
        ::close(m_file);
    if (m_log >= 0)
        ::close(m_log);
}

std::filesystem::path KeySet::directory() const
{
    if (!m_limits.directory.empty())
        return m_limits.directory;
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// Unnamed, so that nothing is left behind however the program ends, and
// readable by its owner only: the hashes say which codes the table holds.
int KeySet::createFile() const
{
    const std::filesystem::path where = directory();
    int fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named one, unlinked at once.
        std::string name = (where / "brimora-codigos-XXXXXX").string();
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0 && ::unlink(name.c_str()) != 0) {
            const int code = errno;
            ::close(fd);
            fail("criar", where, code);
        }
    }
    if (fd < 0)
        fail("criar", where, errno);
    return fd;
}

void KeySet::read(std::size_t first, std::size_t count, unsigned char* out) const
{
    if (first + count <= m_held) {
        std::memcpy(out, m_memory.get() + first * kWidth, count * kWidth);
        return;
    }
    std::size_t size = count * kWidth;
    off_t offset = static_cast<off_t>(first * kWidth);
    while (size > 0) {
        const ssize_t n = ::pread(m_file, out, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("ler", directory(), n < 0 ? errno : EIO);
        out += n;
        offset += n;
        size -= static_cast<std::size_t>(n);
    }
}

bool KeySet::storeHas(std::uint64_t key) const
{
    const std::size_t bucket = key >> 48;
    std::size_t first = m_start[bucket];
    std::size_t count = m_start[bucket + 1] - first;
    if (count == 0)
        return false;
    const std::uint64_t wanted = key & kLowMask;
    if (first + count <= m_held)
        return runHas(m_memory.get() + first * kWidth, count, wanted);
    const std::uint64_t bits = filterBits(wanted);
    if ((m_filter[bucket] & bits) != bits)
        return false;
    unsigned char run[kRun * kWidth];
    const bool met = narrow(first, count, kRun, wanted, [&](std::size_t i) {
        read(i, 1, run);
        return get(run);
    });
    if (met)
        return true;
    if (count == 0)
        return false;
    read(first, count, run);
    return runHas(run, count, wanted);
}

bool KeySet::contains(std::uint64_t hash) const
{
    const std::uint64_t key = stored(hash);
    if (key == m_lastKey)
        return m_lastFound;
    const bool found = predicted(key) || m_fresh.contains(hash) || (m_stored > 0 && storeHas(key));
    m_lastKey = key;
    m_lastFound = found;
    return found;
}

void KeySet::insert(std::uint64_t hash)
{
    if (contains(hash))
        return;
    m_fresh.insert(hash);
    m_lastFound = true;
    logKey(stored(hash));
    if (m_fresh.size() >= std::max<std::size_t>(m_limits.freshKeys, 1))
        mergeFresh();
}

void KeySet::mergeFresh()
{
    // Beyond what the directory counts, the hashes stay where they are.
    if (m_stored + m_fresh.size() > UINT32_MAX)
        return;
    if (m_start.empty())
        m_start.assign(kBuckets + 1, 0);
    const std::span<const std::uint64_t> fresh = m_fresh.sortInPlace();
    try {
        if (m_file < 0 && m_stored + fresh.size() <= m_limits.memoryKeys)
            mergeInMemory(fresh);
        else
            mergeIntoFile(fresh);
    } catch (...) {
        m_fresh.unsort();
        throw;
    }
    // Each bucket starts later by the fresh hashes of the buckets before it.
    std::size_t before = 0;
    for (std::size_t b = 0; b <= kBuckets; ++b) {
        while (before < fresh.size() && (fresh[before] >> 48) < b)
            ++before;
        m_start[b] += static_cast<std::uint32_t>(before);
    }
    m_stored += fresh.size();
    m_fresh.reset();
    if (m_file < 0)
        m_held = m_stored;
    else
        holdHead();
}

// The memory the store had before it moved keeps the file's first keys:
// the buckets they fill are answered without a read.
void KeySet::holdHead()
{
    const std::size_t count = std::min(m_stored, m_limits.memoryKeys);
    if (count == 0)
        return;
    if (!m_memory)
        m_memory.reset(new unsigned char[m_limits.memoryKeys * kWidth]);
    read(0, count, m_memory.get());
    m_held = count;
}

// From the back, so that the store is its own target.
void KeySet::mergeInMemory(std::span<const std::uint64_t> fresh)
{
    // Pages the store has not reached yet are never touched.
    if (!m_memory)
        m_memory.reset(new unsigned char[m_limits.memoryKeys * kWidth]);
    unsigned char* const store = m_memory.get();
    std::size_t bucket = kBuckets - 1;
    std::size_t i = m_stored;
    std::size_t j = fresh.size();
    std::size_t k = m_stored + fresh.size();
    while (j > 0) {
        if (i > 0) {
            while (m_start[bucket] >= i)
                --bucket;
            const std::uint64_t old = std::uint64_t{bucket} << 48 | get(store + (i - 1) * kWidth);
            if (old > fresh[j - 1]) {
                std::memcpy(store + --k * kWidth, store + --i * kWidth, kWidth);
                continue;
            }
        }
        put(store + --k * kWidth, fresh[j - 1] & kLowMask);
        --j;
    }
}

// A new file, written by streaming the old store beside the fresh hashes;
// it takes the old one's place only once it is whole.
void KeySet::mergeIntoFile(std::span<const std::uint64_t> fresh)
{
    FileGuard target{createFile()};
    // Filled as the keys are written. Bits of keys a failed merge leaves
    // fresh cost a read at most, never an answer.
    std::unique_ptr<std::uint64_t[]> created;
    std::uint64_t* filter = m_filter.get();
    if (!filter) {
        created.reset(new std::uint64_t[kBuckets]());
        filter = created.get();
    }
    const std::unique_ptr<unsigned char[]> in(new unsigned char[kBlock * kWidth]);
    const std::unique_ptr<unsigned char[]> out(new unsigned char[kBlock * kWidth]);
    std::size_t inFirst = 0;
    std::size_t inCount = 0;
    std::size_t pending = 0;
    off_t offset = 0;
    auto flush = [&] {
        const unsigned char* p = out.get();
        std::size_t size = pending * kWidth;
        while (size > 0) {
            const ssize_t n = ::pwrite(target.fd, p, size, offset);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                fail("gravar", directory(), n < 0 ? errno : ENOSPC);
            p += n;
            offset += n;
            size -= static_cast<std::size_t>(n);
        }
        pending = 0;
    };

    std::size_t bucket = 0;
    std::size_t i = 0;
    std::size_t j = 0;
    std::uint64_t old = 0;
    auto loadOld = [&] {
        if (i >= inFirst + inCount) {
            inFirst = i;
            inCount = std::min(kBlock, m_stored - i);
            read(inFirst, inCount, in.get());
        }
        while (m_start[bucket + 1] <= i)
            ++bucket;
        old = std::uint64_t{bucket} << 48 | get(in.get() + (i - inFirst) * kWidth);
    };
    if (i < m_stored)
        loadOld();
    while (i < m_stored || j < fresh.size()) {
        std::uint64_t next;
        if (i < m_stored && (j == fresh.size() || old < fresh[j])) {
            next = old;
            if (++i < m_stored)
                loadOld();
        } else {
            next = fresh[j++];
        }
        put(out.get() + pending * kWidth, next & kLowMask);
        filter[next >> 48] |= filterBits(next & kLowMask);
        if (++pending == kBlock)
            flush();
    }
    flush();

    if (m_file >= 0)
        ::close(m_file);
    m_file = std::exchange(target.fd, -1);
    // Until the head is read from the new file, everything is read there.
    m_held = 0;
    if (created)
        m_filter = std::move(created);
}

// ---- The order the keys came in

// A table's codes are read in the order its rows lie, and a price list
// imported again mostly comes in that order too. The keys are logged as
// they come, and a lookup first compares the next few logged keys: a match
// is a key of the set (nothing leaves it but by clear()), answered without
// a read of the store; anything else is looked up as usual. The log is
// only a shortcut: when it cannot be written or read, it is given up.
void KeySet::logKey(std::uint64_t key)
{
    if (m_logBroken)
        return;
    if (!m_logOut)
        m_logOut.reset(new std::uint64_t[kLogBlock]);
    m_logOut[m_logged - m_logFlushed] = key;
    if (++m_logged - m_logFlushed < kLogBlock)
        return;
    try {
        if (m_log < 0)
            m_log = createFile();
    } catch (const Error&) {
        dropLog();
        return;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(m_logOut.get());
    std::size_t size = kLogBlock * sizeof(std::uint64_t);
    off_t offset = static_cast<off_t>(m_logFlushed * sizeof(std::uint64_t));
    while (size > 0) {
        const ssize_t n = ::pwrite(m_log, p, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            dropLog();
            return;
        }
        p += n;
        offset += n;
        size -= static_cast<std::size_t>(n);
    }
    m_logFlushed = m_logged;
}

std::uint64_t KeySet::logged(std::size_t i) const
{
    if (i >= m_logFlushed)
        return m_logOut[i - m_logFlushed];
    if (i < m_logInFirst || i >= m_logInFirst + m_logInCount) {
        if (!m_logIn)
            m_logIn.reset(new std::uint64_t[kLogBlock]);
        const std::size_t count = std::min(kLogBlock, m_logFlushed - i);
        const std::size_t size = count * sizeof(std::uint64_t);
        const ssize_t n = ::pread(m_log, m_logIn.get(), size, static_cast<off_t>(i * sizeof(std::uint64_t)));
        if (n != static_cast<ssize_t>(size)) {
            m_logInCount = 0;
            m_logBroken = true;
            return 0;
        }
        m_logInFirst = i;
        m_logInCount = count;
    }
    return m_logIn[i - m_logInFirst];
}

bool KeySet::predicted(std::uint64_t key) const
{
    for (std::size_t i = m_logNext; i < m_logged && i < m_logNext + kLookAhead && !m_logBroken; ++i) {
        if (logged(i) == key) {
            m_logNext = i + 1;
            return true;
        }
    }
    return false;
}

void KeySet::dropLog()
{
    if (m_log >= 0)
        ::close(m_log);
    m_log = -1;
    m_logOut.reset();
    m_logIn.reset();
    m_logBroken = true;
    m_logged = m_logFlushed = m_logNext = m_logInFirst = m_logInCount = 0;
}

void KeySet::clear()
{
    dropLog();
    m_logBroken = false;
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
    m_memory.reset();
    m_held = 0;
    m_filter.reset();
    m_lastKey = 0;
    m_start.clear();
    m_start.shrink_to_fit();
    m_stored = 0;
    m_fresh.clear();
}

} // namespace brimora::dao::pg
