#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brimora::app {

// "Lendo registro 1234" on standard error while it is a terminal, redrawn at
// most a few times a second; nothing at all otherwise. A terminal that takes
// no escape sequences (TERM=dumb, NO_COLOR) has the line blanked with spaces.
class TerminalProgress {
public:
    explicit TerminalProgress(std::string label);

    void disable() { m_enabled = false; }
    void restart();
    void show(std::int64_t counter);
    // A line of its own in place of the counter, e.g. the step under way.
    void note(const std::string& text);
    void clear();
    // The wait for another program that holds the database, which Ctrl+C
    // cancels; without a terminal it is said once on standard error.
    void showWait(std::int64_t seconds, std::string_view holders);
    // Whether anything is shown: standard error is a terminal.
    bool enabled() const { return m_enabled; }

private:
    void draw(const std::string& line);

    std::string m_label;
    bool m_enabled = false;
    bool m_escapes = false;
    std::size_t m_width = 0; // of the line on screen; 0 when none
    std::chrono::steady_clock::time_point m_next{};
    std::int64_t m_calls = 0;
    bool m_toldWait = false;
};

} // namespace brimora::app
