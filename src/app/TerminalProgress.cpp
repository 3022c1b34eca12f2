#include "app/TerminalProgress.h"

#include <cstdio>
#include <unistd.h>

namespace brimora::app {

namespace {
constexpr auto kInterval = std::chrono::milliseconds(200);
}

TerminalProgress::TerminalProgress(std::string label) : m_label(std::move(label)), m_enabled(::isatty(2) == 1) {}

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
    std::fprintf(stderr, "\r\033[K%s %lld", m_label.c_str(), static_cast<long long>(counter));
    std::fflush(stderr);
    m_shown = true;
}

void TerminalProgress::note(const std::string& text)
{
    if (!m_enabled)
        return;
    std::fprintf(stderr, "\r\033[K%s", text.c_str());
    std::fflush(stderr);
    m_shown = true;
}

void TerminalProgress::clear()
{
    if (!m_shown)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_shown = false;
}

} // namespace brimora::app
