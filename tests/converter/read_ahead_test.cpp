#include "converter/ReadAhead.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace brimora;
using namespace brimora::converter;
using brimora::testing::component;
using brimora::testing::TempDir;
using brimora::testing::writeFile;

namespace {

struct Seen {
    RecordRead::Status status;
    std::string code;
    bool last;

    bool operator==(const Seen&) const = default;
};

RecordRead readComponent(PriceListFile& list, RegistroProduto& record, RegistroProduto& scratch)
{
    return readComponentRecord(list, record, scratch);
}

// A list several times longer than what the reader keeps ahead, with
// failed records at a chunk's edge and inside one, and a last record the
// file cuts short.
std::string longList()
{
    std::string text;
    for (int k = 1; k <= 1500; ++k)
        text += component(std::to_string(k), "Item " + std::to_string(k),
                          k == 256 || k == 700 ? "99999999999999999" : "1,50");
    return text + "1501\r\nUN\r\n";
}

} // namespace

// What the run sees must not depend on whether the list was read ahead.
TEST(ReadAhead, GivesWhatReadingOneByOneGives)
{
    TempDir dir;
    writeFile(dir / "comp.txt", longList());

    std::vector<Seen> direct;
    {
        PriceListFile list;
        ASSERT_TRUE(list.open(dir / "comp.txt"));
        RegistroProduto record;
        RegistroProduto scratch;
        for (;;) {
            const RecordRead read = readComponent(list, record, scratch);
            const bool last = read.status == RecordRead::Status::NoRecord
                              || read.status == RecordRead::Status::ReadError || list.atEnd();
            direct.push_back({read.status, read.ok() ? record.Codigo : std::string(), last});
            if (last)
                break;
        }
    }

    std::vector<Seen> ahead;
    PriceListFile list;
    ASSERT_TRUE(list.open(dir / "comp.txt"));
    ReadAhead reader(list, readComponent, 300);
    RegistroProduto record;
    for (;;) {
        bool last = false;
        const RecordRead read = reader.next(record, last);
        ahead.push_back({read.status, read.ok() ? record.Codigo : std::string(), last});
        if (last)
            break;
    }
    reader.finish();
    EXPECT_TRUE(list.atEnd());

    ASSERT_EQ(direct.size(), 1501u);
    EXPECT_EQ(direct[255].status, RecordRead::Status::BadAmount);
    EXPECT_EQ(direct.back().status, RecordRead::Status::CutShort);
    EXPECT_EQ(ahead, direct);
}

TEST(ReadAhead, WhatTheReaderThrowsComesAfterTheRecordsReadBeforeIt)
{
    TempDir dir;
    writeFile(dir / "comp.txt", longList());
    PriceListFile list;
    ASSERT_TRUE(list.open(dir / "comp.txt"));
    int calls = 0;
    ReadAhead reader(
        list,
        [&calls](PriceListFile& file, RegistroProduto& record, RegistroProduto& scratch) {
            if (++calls == 600)
                throw std::runtime_error("sem memória");
            return readComponentRecord(file, record, scratch);
        },
        256);
    RegistroProduto record;
    bool last = false;
    for (int k = 1; k < 600; ++k) {
        const RecordRead read = reader.next(record, last);
        ASSERT_FALSE(last) << k;
        if (read.ok()) {
            EXPECT_EQ(record.Codigo, std::to_string(k));
        }
    }
    EXPECT_THROW(reader.next(record, last), std::runtime_error);
}

// A cancelled run stops taking records; the reader must stop too rather
// than wait for room forever.
TEST(ReadAhead, StopsWhenTheRunStopsTakingRecords)
{
    TempDir dir;
    writeFile(dir / "comp.txt", longList());
    PriceListFile list;
    ASSERT_TRUE(list.open(dir / "comp.txt"));
    {
        ReadAhead reader(list, readComponent, 256);
        RegistroProduto record;
        bool last = false;
        ASSERT_TRUE(reader.next(record, last).ok());
        EXPECT_EQ(record.Codigo, "1");
    }
    // Whatever the reader had not read is still there.
    EXPECT_FALSE(list.atEnd());
}
