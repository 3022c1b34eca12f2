#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QThread;

namespace brimora::window {

// How long a piece of work has waited for another program that holds the
// database, and who that is: set by the worker, read by the window.
class DatabaseWait {
public:
    struct Note {
        std::int64_t seconds = 0;
        // Who holds the database; empty when the system does not tell.
        std::string holders;
    };
    void set(std::int64_t seconds, std::string_view holders);
    void clear();
    std::optional<Note> note() const;

private:
    mutable std::mutex m_mutex;
    std::optional<Note> m_note;
};

// "Aguardando há N s: banco de dados em uso por X; Esc cancela" on the
// label, cut to `room` pixels on a one-line label (the count and who holds
// the file come first), whole on a label that wraps; the whole line is
// the label's tool tip either way.
void showDatabaseWait(QLabel& label, const DatabaseWait::Note& note, int room);

// Work on the database on a thread of its own, so that the window stays
// drawn and answers while another program keeps the database: the thread,
// the request to stop, the wait the work reports, and its end told on the
// window's thread. The work never touches a widget.
class DatabaseJob : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(const std::atomic<bool>& cancel, DatabaseWait& wait)>;
    explicit DatabaseJob(Work work, QObject* parent = nullptr);
    // A job still running is asked to stop and waited for: its work holds
    // references the window is about to destroy.
    ~DatabaseJob() override;

    void start();
    bool running() const { return m_running; }
    // Asks the work to stop; it decides where it can.
    void cancel() { m_cancel.store(true); }
    bool cancelRequested() const { return m_cancel.load(); }
    // The flag the work's core reads, for cores that take one.
    std::atomic<bool>* cancelFlag() { return &m_cancel; }
    const DatabaseWait& wait() const { return m_wait; }

signals:
    // On the window's thread, once the work has returned.
    void finished();

private:
    Work m_work;
    std::atomic<bool> m_cancel{false};
    DatabaseWait m_wait;
    QThread* m_thread = nullptr;
    bool m_running = false;
};

} // namespace brimora::window
