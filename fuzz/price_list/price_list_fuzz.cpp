// The price-list reader on arbitrary bytes. The first byte picks the record
// kind (product or component) and, for products, the "Programa Windows"
// layout; the rest is the list, in whatever encoding the bytes make it
// (UTF-8 or Windows-1252), with any line ends.

#include "FuzzSupport.h"

#include "converter/PriceList.h"

using namespace brimora::converter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool components = (data[0] & 1) != 0;
    const bool windowsLayout = (data[0] & 2) != 0;
    const brimora::fuzz::MemoryFile input(data + 1, size - 1);

    PriceListFile list;
    if (!list.open(input.path()))
        return 0;
    RegistroProduto record;
    // Every record takes at least one line, so a list cannot hold more
    // records than it has bytes; more passes would be a reader that stalls.
    const std::size_t passes = size + 2;
    for (std::size_t pass = 0;; ++pass) {
        BRIMORA_FUZZ_CHECK(pass < passes);
        const RecordRead read =
            components ? readComponentRecord(list, record) : Carrega_Registro(list, record, windowsLayout);
        if (!read.ok())
            BRIMORA_FUZZ_CHECK(!describe(read, components ? kComponentLines : kProductLines).empty());
        else if (!components)
            BRIMORA_FUZZ_CHECK(record.Codigo.find_first_not_of("0123456789") == std::string::npos);
        if (read.status == RecordRead::Status::NoRecord || read.status == RecordRead::Status::ReadError || list.atEnd())
            break;
    }
    return 0;
}
