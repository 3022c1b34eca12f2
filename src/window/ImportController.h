#pragma once

// moc cannot read the standard library's C++20 headers these pull in.
#ifndef Q_MOC_RUN
#include "converter/ImportRun.h"
#endif
#include "window/DatabaseJob.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QTimer;

namespace brimora::window {

// One import run on a worker thread: the run's request, its thread, its
// progress as the window shows it, and the request to cancel it. It shows
// nothing itself; the window reads its progress when told and its outcome
// once it has ended.
class ImportController : public QObject {
    Q_OBJECT
public:
    // What the run is doing, for the label: a step without a counter says
    // what it is, so a long one does not look stuck on the last record.
    enum class Phase { Starting, BackingUp, Wiping, Reading, Storing, Compacting };
    struct Progress {
        Phase phase = Phase::Starting;
        std::int64_t counter = 0;
        // While another program holds the database.
        std::optional<DatabaseWait::Note> wait;
    };
    // How the run ended: its result, and its own last message.
    struct Outcome {
        converter::ImportResult result;
        MessageIcon icon = MessageIcon::Information;
        std::string text;
    };

    explicit ImportController(converter::ImportRequest request, QObject* parent = nullptr);
    // A run still going is cancelled and waited for.
    ~ImportController() override;

    void start();
    bool running() const { return m_job.running(); }
    // Asks the run to stop; it rolls back.
    void cancel() { m_job.cancel(); }
    bool cancelRequested() const { return m_job.cancelRequested(); }
    // Once the records are stored the run only compacts the file: too late
    // to undo, and over in a moment.
    bool compacting() const;
    Progress progress() const;
    // Once finished.
    const Outcome& outcome() const;

signals:
    // About twenty times a second while the run goes on: the counter reads
    // as moving, and a repaint per record would cost the run more than the
    // record.
    void progressed();
    // On the window's thread, once the run has returned.
    void finished();

private:
    class Reporter;

    converter::ImportRequest m_request;
    std::unique_ptr<Reporter> m_reporter;
    Outcome m_outcome;
    QTimer* m_timer = nullptr;
    DatabaseJob m_job;
};

} // namespace brimora::window
