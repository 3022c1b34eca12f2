#pragma once

#include "common/Failure.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace brimora::converter {

enum class TextEncoding { Windows1252, Utf8 };

// A price list opened for line-by-line reading. Reads in fixed-size blocks, so
// memory stays the same whatever the size of the file or of any one line.
//
// Decided once per file, before the first line:
// - encoding: UTF-8 when the file starts with a byte-order mark, or when it is
//   valid UTF-8 and holds non-ASCII bytes; Windows-1252 otherwise;
// - line ends: CR LF and a lone CR end a line, a lone LF does not; a file with
//   no CR at all is a Unix text file, where LF ends a line.
// Both are found by one scan of the file (it stops as soon as both are known).
// Only a regular file is read: a pipe, a device or a socket is refused.
class PriceListFile {
public:
    // Longest line kept; the rest of a longer line is read and dropped.
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;
    // A NUL byte within this many bytes from the start marks a binary file.
    static constexpr std::size_t kSniffBytes = 64 * 1024;

    struct Line {
        std::string text;       // UTF-8, without its line end
        bool truncated = false; // longer than kMaxLineBytes, cut
        bool hasNul = false;    // held a NUL byte: not text
    };

    PriceListFile() = default;
    ~PriceListFile();
    PriceListFile(const PriceListFile&) = delete;
    PriceListFile& operator=(const PriceListFile&) = delete;

    // The failure says in Portuguese why the file cannot be read as a list
    // (missing, a folder, unreadable, not a regular file, binary); its
    // subject is the path.
    Result<void> open(const std::filesystem::path& path);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Reads the next line; false at the end of the file (nothing read) or on a
    // read error (then error() says what).
    bool readLine(Line& line);
    // The same without a copy: the text is the file's own, valid until the
    // next read.
    struct LineView {
        std::string_view text;
        bool truncated = false;
        bool hasNul = false;
    };
    bool nextLine(LineView& line);

    // True when no byte is left to read (or the file is not open).
    bool atEnd();

    // Number of the line read last, from 1.
    std::uint64_t lineNumber() const { return m_lineNumber; }
    TextEncoding encoding() const { return m_encoding; }
    bool isEmpty() const { return m_empty; }
    const std::string& error() const { return m_error; }

private:
    bool fill();
    void scan();

    int m_fd = -1;
    std::string m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    bool m_pendingCr = false;  // a CR ended the last block: a LF may follow
    bool m_blockHasNul = true; // lines are searched for NUL only when the block holds one
    std::uint64_t m_lineNumber = 0;
    TextEncoding m_encoding = TextEncoding::Windows1252;
    bool m_lfEndsLines = false;
    bool m_empty = false;
    bool m_binary = false;
    std::string m_error;
    std::string m_raw;     // a line that crosses blocks
    std::string m_decoded; // a line that needed decoding
};

} // namespace brimora::converter
