/*
 * Reads a list's records on a thread of its own and hands them to the run in order. The reader
 * fills fixed-size chunks and queues them. The run's next() drains the front chunk one entry at a
 * time, then hands the chunk back to a free list so the reader reuses its storage. Both sides
 * share the queues and the stop, done and thrown flags under one mutex, and one condition variable
 * wakes whichever side is waiting. finish() must run before the list is touched again, and the
 * destructor calls it.
 */
#include "converter/ReadAhead.h"

#include <algorithm>
#include <utility>

namespace brimora::converter {

namespace {

// Records handed over at once: few enough that the run starts storing
// soon, enough that the two threads seldom meet at the lock.
constexpr std::size_t kChunkRecords = 256;

} // namespace

ReadAhead::ReadAhead(PriceListFile& list, ReadRecord read, std::size_t ahead)
    : m_list(list)
    , m_read(std::move(read))
    , m_chunksAhead(std::max<std::size_t>(2, (ahead + kChunkRecords - 1) / kChunkRecords))
{
    m_thread = std::thread([this] { readLoop(); });
}

ReadAhead::~ReadAhead()
{
    finish();
}

void ReadAhead::finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ReadAhead::readLoop()
{
    RegistroProduto scratch;
    for (;;) {
        std::unique_ptr<Chunk> chunk;
        {
            std::unique_lock lock(m_mutex);
            // Waits while m_chunksAhead chunks sit unread, which is what bounds memory whatever
            // the list's size.
            m_changed.wait(lock, [this] { return m_stop || m_full.size() < m_chunksAhead; });
            if (m_stop) {
                // Setting done here also wakes a next() that is waiting on an empty queue, so it
                // returns instead of blocking forever.
                m_done = true;
                return;
            }
            if (!m_free.empty()) {
                chunk = std::move(m_free.back());
                m_free.pop_back();
            }
        }
        if (!chunk) {
            chunk = std::make_unique<Chunk>();
            chunk->entries.resize(kChunkRecords);
        }
        // A reused chunk still holds its old records; resetting the count is enough because each
        // entry is overwritten before it is counted.
        chunk->count = 0;
        bool last = false;
        std::exception_ptr thrown;
        try {
            while (chunk->count < kChunkRecords && !last) {
                Entry& entry = chunk->entries[chunk->count];
                entry.result = m_read(m_list, entry.record, scratch);
                using Status = RecordRead::Status;
                last = entry.result.status == Status::NoRecord || entry.result.status == Status::ReadError
                       || m_list.atEnd();
                entry.last = last;
                ++chunk->count;
            }
        } catch (...) {
            // The records read before it still come out, then this.
            thrown = std::current_exception();
            last = true;
        }
        {
            std::lock_guard lock(m_mutex);
            // A chunk with no entries (the read threw on its first record) is not queued, but the
            // exception still reaches next() once the queue empties.
            if (chunk->count > 0)
                m_full.push_back(std::move(chunk));
            m_thrown = thrown;
            m_done = last;
        }
        m_changed.notify_all();
        if (last)
            return;
    }
}

RecordRead ReadAhead::next(RegistroProduto& record, bool& last)
{
    if (!m_current || m_position == m_current->count) {
        std::unique_lock lock(m_mutex);
        if (m_current)
            m_free.push_back(std::move(m_current));
        m_changed.wait(lock, [this] { return !m_full.empty() || m_done; });
        // The exception is rethrown only after every queued record has been handed out, so records
        // read before the throw still come first.
        if (m_full.empty()) {
            if (m_thrown)
                std::rethrow_exception(m_thrown);
            last = true;
            RecordRead none;
            none.status = RecordRead::Status::NoRecord;
            return none;
        }
        m_current = std::move(m_full.front());
        m_full.pop_front();
        m_position = 0;
        lock.unlock();
        // The reader may be waiting for room in the queue, and taking a chunk off just made some.
        m_changed.notify_all();
    }
    Entry& entry = m_current->entries[m_position++];
    last = entry.last;
    if (entry.result.ok())
        std::swap(record, entry.record);
    return std::move(entry.result);
}

} // namespace brimora::converter
