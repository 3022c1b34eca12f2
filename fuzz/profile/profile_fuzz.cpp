// The settings file reader on arbitrary files, and the writer over them:
// a value it reports stored must be what the reader then finds.

#include "FuzzSupport.h"

#include "platform/profile/Profile.h"

#include <filesystem>
#include <fstream>

using namespace brimora::profile;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const brimora::fuzz::MemoryFile input(data, size);
    for (const char* section : {"Tintas", "TintasComp", "CKTintas", "Reajuste"}) {
        const std::string value = readProfileString(section, "Arquivo Brimora", "padrão", 100, input.path());
        BRIMORA_FUZZ_CHECK(value.size() <= 4 * 99);
    }

    // A scratch copy in memory-backed /dev/shm for the writer.
    static const fs::path scratch = [] {
        std::string pattern = "/dev/shm/brimora-profile-fuzz.XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return fs::path(pattern) / "Kelvanto.ini";
    }();
    {
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (writeProfileString("Reajuste", "Arquivo Brimora", "12,5", scratch))
        BRIMORA_FUZZ_CHECK(readProfileString("Reajuste", "Arquivo Brimora", "", 100, scratch) == "12,5");
    return 0;
}
