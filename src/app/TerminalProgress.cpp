#include "app/TerminalProgress.h"

#include "app/Cli.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace brimora::app {

namespace {
constexpr auto kInterval = std::chrono::milliseconds(200);
constexpr const char* kEraseLine = "\r\033[K";

// Columns a UTF-8 line takes: one a character.
std::size_t columns(const std::string& line)
{
    std::size_t n = 0;
    for (unsigned char c : line)
        n += (c & 0xC0) != 0x80;
    return n;
}
} // namespace

TerminalProgress::TerminalProgress(std::string label)
    : m_label(std::move(label))
    , m_enabled(::isatty(2) == 1)
    , m_escapes(terminalTakesEscapes())
{
}

void TerminalProgress::restart()
{
    m_next = {};
    m_calls = 0;
}

void TerminalProgress::show(std::int64_t counter)
{
    if (!m_enabled)
        return;
    // Reading the clock on every record would cost more than the record.
    if (m_calls++ % 64 != 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now < m_next)
        return;
    m_next = now + kInterval;
    draw(m_label + " " + std::to_string(counter));
}

void TerminalProgress::note(const std::string& text)
{
    if (!m_enabled)
        return;
    clear();
    draw(text);
}

void TerminalProgress::draw(const std::string& line)
{
    // A counter only grows, so it covers what it replaces; a shorter line
    // is padded over the rest where the erase sequence cannot be sent.
    const std::size_t width = columns(line);
    std::string padding = !m_escapes && width < m_width ? std::string(m_width - width, ' ') : std::string();
    std::fprintf(stderr, "\r%s%s", line.c_str(), padding.c_str());
    std::fflush(stderr);
    m_width = std::max(width, m_width);
}

void TerminalProgress::showWait(std::int64_t seconds, std::string_view holders)
{
    const std::string text = "Aguardando o banco de dados, em uso por "
                             + (holders.empty() ? std::string("outro programa") : std::string(holders)) + ": "
                             + std::to_string(seconds) + " s (Ctrl+C cancela)";
    if (!m_enabled && !m_toldWait)
        std::fprintf(stderr, "%s\n", text.c_str());
    m_toldWait = true;
    note(text);
}

void TerminalProgress::clear()
{
    if (m_width == 0)
        return;
    if (m_escapes)
        std::fputs(kEraseLine, stderr);
    else
        std::fprintf(stderr, "\r%s\r", std::string(m_width, ' ').c_str());
    std::fflush(stderr);
    m_width = 0;
}

} // namespace brimora::app
