/*
 * Gives line-by-line access to one regular file through a raw file descriptor. open resets the
 * object, refuses anything but a regular file and runs scan. scan reads with pread, which leaves
 * the descriptor's offset alone, to settle the encoding, whether LF ends lines and whether NUL
 * bytes mark the file binary. nextLine then takes lines from a 64 KiB block that fill refreshes,
 * carries a CR LF split across blocks through m_pendingCr and caps lines at kMaxLineBytes. It
 * returns views into the block, m_raw or m_decoded, and a read error ends the file for good.
 */
#include "converter/PriceListFile.h"

#include "common/CodePage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brimora::converter {

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

// Streaming UTF-8 check: bytes may arrive in blocks cut anywhere.
class Utf8Validator {
public:
    // m_need carries an unfinished sequence from one call to the next, so a block may end in the
    // middle of a character. Once a byte is invalid, the rest is ignored.
    void feed(const unsigned char* p, std::size_t n)
    {
        std::size_t i = 0;
        while (i < n && m_valid) {
            if (m_need == 0) {
                // Fast path over ASCII, eight bytes at a time.
                while (i + 8 <= n) {
                    std::uint64_t word;
                    std::memcpy(&word, p + i, 8);
                    // A set high bit means one of the eight bytes is not ASCII; the bytes from
                    // there go through step one at a time.
                    if (word & 0x8080808080808080ull)
                        break;
                    i += 8;
                }
                if (i >= n)
                    break;
            }
            step(p[i++]);
        }
    }
    // A file that ends inside a multi-byte sequence is not valid UTF-8.
    bool finish() const { return m_valid && m_need == 0; }
    bool valid() const { return m_valid; }
    bool sawNonAscii() const { return m_nonAscii; }

private:
    // A lead byte sets how many continuation bytes follow and the range the first one must fall
    // in. E0 and F0 narrow it to rule out overlong forms, ED to rule out surrogates and F4 to stop
    // past U+10FFFF. C0, C1, F5 to FF and a stray continuation byte are invalid.
    void step(unsigned char b)
    {
        if (m_need == 0) {
            if (b < 0x80)
                return;
            m_nonAscii = true;
            m_lo = 0x80;
            m_hi = 0xBF;
            if (b >= 0xC2 && b <= 0xDF) {
                m_need = 1;
            } else if (b == 0xE0) {
                m_need = 2;
                m_lo = 0xA0;
            } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
                m_need = 2;
            } else if (b == 0xED) {
                m_need = 2;
                m_hi = 0x9F;
            } else if (b == 0xF0) {
                m_need = 3;
                m_lo = 0x90;
            } else if (b >= 0xF1 && b <= 0xF3) {
                m_need = 3;
            } else if (b == 0xF4) {
                m_need = 3;
                m_hi = 0x8F;
            } else {
                m_valid = false;
            }
            return;
        }
        // Only the first continuation byte has a narrowed range; the next ones take 80 to BF
        // again.
        if (b < m_lo || b > m_hi) {
            m_valid = false;
            return;
        }
        --m_need;
        m_lo = 0x80;
        m_hi = 0xBF;
    }

    int m_need = 0;
    unsigned char m_lo = 0x80;
    unsigned char m_hi = 0xBF;
    bool m_valid = true;
    bool m_nonAscii = false;
};

// size is the count read into the block, which may be smaller than the string.
bool startsWithBom(const std::string& bytes, std::size_t size)
{
    return size >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF && static_cast<unsigned char>(bytes[1]) == 0xBB
           && static_cast<unsigned char>(bytes[2]) == 0xBF;
}

std::string openErrorText(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return "não foi encontrado";
    case EACCES:
    case EPERM: return "não pode ser lido (sem permissão de leitura)";
    case EISDIR: return "é uma pasta, não um arquivo";
    default: return std::string("não pode ser lido (") + std::strerror(error) + ")";
    }
}

} // namespace

PriceListFile::~PriceListFile()
{
    close();
}

void PriceListFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Setting -1 makes further calls, such as the destructor's after a failed open, do nothing.
    m_fd = -1;
}

Result<void> PriceListFile::open(const std::filesystem::path& path)
{
    // Reopening reuses the object: the old descriptor is closed and the reading state is reset.
    close();
    m_pos = m_end = 0;
    m_eof = m_pendingCr = m_empty = m_binary = false;
    m_lineNumber = 0;
    m_error.clear();
    // Non-blocking, so that a named pipe without a writer cannot hang the
    // open; reads block again once it is open.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        return Failure(openErrorText(errno), path.string());
    // What was opened is judged, not what the path named a moment ago: a
    // list swapped for a pipe or a device after the checks could make the
    // run wait for ever, holding the database's write lock.
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        std::string why = S_ISDIR(info.st_mode) ? openErrorText(EISDIR)
                                                : "não é um arquivo comum (é um pipe, um dispositivo ou um socket)";
        close();
        return Failure(std::move(why), path.string());
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    // One block serves both the scan and the reading that follows.
    m_buffer.assign(kBlockBytes, '\0');
    // scan sets m_error, m_binary and the encoding and line-end choices that nextLine relies on.
    scan();
    if (!m_error.empty()) {
        std::string why = m_error;
        close();
        return Failure(std::move(why), path.string());
    }
    if (m_binary) {
        close();
        return Failure("não é um arquivo de texto (contém bytes nulos)", path.string());
    }
    return {};
}

void PriceListFile::scan()
{
    Utf8Validator utf8;
    bool bom = false;
    bool sawCr = false;
    std::uint64_t total = 0;

    // A BOM counts only at the very start of the file. Its bytes still count toward the NUL sniff,
    // but with a BOM the encoding is settled and the UTF-8 check is not run.
    auto consume = [&](const std::string& block, std::size_t n) {
        std::size_t start = 0;
        if (total == 0 && startsWithBom(block, n)) {
            bom = true;
            start = 3;
        }
        if (total < kSniffBytes) {
            const std::size_t sniff = std::min<std::size_t>(n, kSniffBytes - total);
            if (std::memchr(block.data(), '\0', sniff))
                m_binary = true;
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
        if (!bom)
            utf8.feed(bytes + start, n - start);
        if (!sawCr && std::memchr(block.data(), '\r', n))
            sawCr = true;
        total += n;
    };

    off_t offset = 0;
    for (;;) {
        // pread does not move the descriptor's offset, so the reads after the scan begin at the
        // first byte.
        const ssize_t n = ::pread(m_fd, m_buffer.data(), m_buffer.size(), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = openErrorText(errno);
            return;
        }
        if (n == 0)
            break;
        consume(m_buffer, static_cast<std::size_t>(n));
        offset += n;
        // The scan may stop once a CR was seen, the encoding is settled (a BOM, or bytes that are
        // not UTF-8) and the NUL window is covered. A file with no CR, or a valid UTF-8 file
        // without a BOM, is read to its end.
        const bool encodingKnown = bom || !utf8.valid();
        if (sawCr && encodingKnown && total >= kSniffBytes)
            break;
    }

    // An all-ASCII file is taken as Windows-1252; its bytes read the same either way.
    m_encoding = (bom || (utf8.finish() && utf8.sawNonAscii())) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
    m_lfEndsLines = !sawCr;
    // A file holding only a BOM counts as empty.
    m_empty = total == 0 || (bom && total == 3);
    if (bom) {
        // Moves the descriptor past the BOM, so the lines read afterwards do not start with it.
        if (::lseek(m_fd, 3, SEEK_SET) < 0)
            m_error = openErrorText(errno);
    }
}

bool PriceListFile::fill()
{
    // After the end or a read error, nothing more is read, even on a later call.
    if (m_eof || m_fd < 0)
        return false;
    for (;;) {
        const ssize_t n = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = "erro de leitura (" + std::string(std::strerror(errno)) + ")";
            // A read error ends the file, so nextLine returns false with error() set.
            m_eof = true;
            return false;
        }
        m_pos = 0;
        m_end = static_cast<std::size_t>(n);
        if (n == 0) {
            m_eof = true;
            return false;
        }
        m_blockHasNul = std::memchr(m_buffer.data(), '\0', m_end) != nullptr;
        return true;
    }
}

bool PriceListFile::atEnd()
{
    if (m_fd < 0)
        return true;
    for (;;) {
        if (m_pos >= m_end && !fill())
            return true;
        // A CR ended the previous block, so a LF at the start of this one belongs to it and is
        // skipped. The loop refills if that LF was the block's last byte.
        if (m_pendingCr) {
            m_pendingCr = false;
            if (m_buffer[m_pos] == '\n') {
                ++m_pos;
                continue;
            }
        }
        return false;
    }
}

// Copies the view's text before the next read can invalidate it.
bool PriceListFile::readLine(Line& line)
{
    LineView view;
    const bool read = nextLine(view);
    line.text.assign(view.text);
    line.truncated = view.truncated;
    line.hasNul = view.hasNul;
    return read;
}

bool PriceListFile::nextLine(LineView& line)
{
    line = LineView{};
    // atEnd() refills the block and settles a CR LF cut by it; most lines
    // need neither.
    if ((m_fd < 0 || m_pos >= m_end || m_pendingCr) && atEnd())
        return false;
    m_raw.clear();
    // A line that lies whole within the block is decoded from the block;
    // only a line that crosses blocks is gathered in m_raw first.
    std::string_view bytes;
    bool inBlock = false;
    // When LF ends lines, both CR and LF end a line; otherwise only CR does, and a lone LF stays
    // in the line's text.
    const bool lf = m_lfEndsLines;
    for (;;) {
        if (m_pos >= m_end && !fill())
            break; // the end of the file ends the last line
        const char* begin = m_buffer.data() + m_pos;
        const std::size_t avail = m_end - m_pos;
        std::size_t n = 0;
        if (lf) {
            while (n < avail && begin[n] != '\r' && begin[n] != '\n')
                ++n;
        } else {
            const void* cr = std::memchr(begin, '\r', avail);
            n = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - begin) : avail;
        }
        // room is what is left of kMaxLineBytes for this line. Bytes beyond it are read and
        // dropped, and the line is marked truncated.
        const std::size_t room = kMaxLineBytes - std::min(kMaxLineBytes, m_raw.size());
        if (n > room)
            line.truncated = true;
        // A line that started in this block and ends in it is viewed in place. A line that crosses
        // blocks or was cut short is gathered in m_raw.
        if (n < avail && m_raw.empty() && !line.truncated) {
            bytes = std::string_view(begin, n);
            inBlock = true;
        } else {
            m_raw.append(begin, std::min(n, room));
        }
        if (m_blockHasNul && !line.hasNul && std::memchr(begin, '\0', n))
            line.hasNul = true;
        m_pos += n;
        if (n < avail) {
            // The terminator is consumed; a CR followed by LF takes both. A CR that is the block's
            // last byte sets m_pendingCr, so that atEnd can drop a LF at the start of the next
            // block.
            const char end = m_buffer[m_pos++];
            if (end == '\r') {
                if (m_pos < m_end) {
                    if (m_buffer[m_pos] == '\n')
                        ++m_pos;
                } else {
                    m_pendingCr = true;
                }
            }
            break;
        }
    }
    // A read error drops the line gathered so far.
    if (!m_error.empty())
        return false;
    ++m_lineNumber;
    if (!inBlock)
        bytes = m_raw;
    if (m_encoding == TextEncoding::Utf8) {
        if (line.truncated) {
            // Do not leave half a character at the cut.
            std::size_t lead = m_raw.size();
            // Walks back over at most three continuation bytes to the lead byte, then drops the
            // character if its length runs past the cut. A cut after E2 82 removes both bytes,
            // since E2 starts a three-byte character.
            while (lead > 0 && m_raw.size() - lead < 4 && (static_cast<unsigned char>(m_raw[lead - 1]) & 0xC0) == 0x80)
                --lead;
            if (lead > 0) {
                const auto b = static_cast<unsigned char>(m_raw[lead - 1]);
                const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
                if (lead - 1 + length > m_raw.size())
                    m_raw.resize(lead - 1);
            }
            bytes = m_raw;
        }
        // A line of a UTF-8 file that is not valid UTF-8 falls through and is decoded as
        // Windows-1252.
        if (isValidUtf8(bytes)) {
            line.text = bytes;
            return true;
        }
    } else if (isAscii(bytes)) {
        line.text = bytes;
        return true;
    }
    m_decoded.clear();
    // m_decoded is reused, so this text is good only until the next read.
    appendCp1252AsUtf8(m_decoded, bytes);
    line.text = m_decoded;
    return true;
}

} // namespace brimora::converter
