/*
 * Runs one piece of database work on its own thread and lets the worker and the window share its
 * wait note. The worker writes the note through DatabaseWait under a mutex, and the window reads
 * copies of it and shows them with showDatabaseWait. The job's end reaches the window as
 * finished() on the job's own thread.
 */
#include "window/DatabaseJob.h"

#include <QLabel>
#include <QThread>

#include <algorithm>

namespace brimora::window {

void DatabaseWait::set(std::int64_t seconds, std::string_view holders)
{
    std::lock_guard lock(m_mutex);
    m_note = Note{seconds, std::string(holders)};
}

void DatabaseWait::clear()
{
    std::lock_guard lock(m_mutex);
    m_note.reset();
}

std::optional<DatabaseWait::Note> DatabaseWait::note() const
{
    std::lock_guard lock(m_mutex);
    return m_note;
}

void showDatabaseWait(QLabel& label, const DatabaseWait::Note& note, int room)
{
    const QString full = QString::fromStdString(
        "Aguardando há " + std::to_string(note.seconds) + " s: banco de dados em uso por "
        + (note.holders.empty() ? std::string("outro programa") : note.holders) + "; Esc cancela");
    // A one-line label is cut at the right to at least 40 pixels: a room of 10 still gets 40.
    label.setText(label.wordWrap() ? full : label.fontMetrics().elidedText(full, Qt::ElideRight, std::max(room, 40)));
    label.setToolTip(full);
}

DatabaseJob::DatabaseJob(Work work, QObject* parent) : QObject(parent), m_work(std::move(work)) {}

DatabaseJob::~DatabaseJob()
{
    if (!m_thread)
        return;
    m_cancel.store(true);
    m_thread->wait();
    delete m_thread;
}

void DatabaseJob::start()
{
    if (m_thread)
        return;
    m_running = true;
    m_thread = QThread::create([this] { m_work(m_cancel, m_wait); });
    connect(m_thread, &QThread::finished, this, [this] {
        // This runs on the job's thread, and it waits for the worker thread to end fully before
        // running() turns false.
        m_thread->wait();
        m_running = false;
        emit finished();
    });
    m_thread->start();
}

} // namespace brimora::window
