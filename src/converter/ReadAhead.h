#pragma once

#include "converter/PriceList.h"
#include "converter/PriceListFile.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace brimora::converter {

// Reads a list's records on a thread of its own while the run stores the
// ones read before: reading a list costs the run about as much as storing
// what it read, and the two need not wait for each other. Records come out
// in the list's order, each with how its read ended, exactly as reading
// them one by one would have given them.
//
// The reader stops after a record that found no more lines, a record that
// met a read error, or the last record of the file. It reads at most
// `ahead` records before the run has taken them, so memory stays bounded
// whatever the list's size.
class ReadAhead {
public:
    // Reads one record from the list into `record`, with `scratch` as its
    // working storage (see Carrega_Registro). Called on the reader's thread.
    using ReadRecord = std::function<RecordRead(PriceListFile&, RegistroProduto& record, RegistroProduto& scratch)>;

    // The list is read by the reader until it is finished or stopped; the
    // caller leaves it alone until then.
    ReadAhead(PriceListFile& list, ReadRecord read, std::size_t ahead);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // How the next record's read ended; a record read whole is swapped into
    // `record`, which otherwise keeps what it held. `last` says no record
    // follows it (the end of the file, or a read error). Rethrows what the
    // reader threw.
    RecordRead next(RegistroProduto& record, bool& last);

    // Stops the reader and waits for it; the list is the caller's again.
    void finish();

private:
    struct Entry {
        RecordRead result;
        RegistroProduto record;
        bool last = false;
    };
    struct Chunk {
        std::vector<Entry> entries;
        std::size_t count = 0; // entries read into it this time
    };

    void readLoop();

    PriceListFile& m_list;
    ReadRecord m_read;
    std::size_t m_chunksAhead;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Chunk>> m_full;  // read, in order, the last possibly short
    std::vector<std::unique_ptr<Chunk>> m_free; // handed back, for their storage
    bool m_stop = false;
    bool m_done = false; // the reader has read its last record
    std::exception_ptr m_thrown;

    // The run's side only.
    std::unique_ptr<Chunk> m_current;
    std::size_t m_position = 0;

    std::thread m_thread; // last: started once everything above is set
};

} // namespace brimora::converter
