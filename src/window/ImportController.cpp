#include "window/ImportController.h"

#include <QTimer>

namespace brimora::window {

// The window's side of a run: the counter the worker moves and the message
// it ends with. The worker never touches a widget; the window reads these
// on its own thread.
class ImportController::Reporter : public converter::ImportReporter {
public:
    void message(MessageIcon icon, std::string_view text) override
    {
        icon_ = icon;
        text_ = std::string(text);
    }
    void listStarted(std::string_view) override
    {
        counter.store(0, std::memory_order_relaxed);
        phase.store(Phase::Reading, std::memory_order_relaxed);
    }
    void progress(std::int64_t n) override
    {
        counter.store(n, std::memory_order_relaxed);
        wait.clear();
    }
    void backingUp() override { phase.store(Phase::BackingUp, std::memory_order_relaxed); }
    void wiping() override { phase.store(Phase::Wiping, std::memory_order_relaxed); }
    void storing() override { phase.store(Phase::Storing, std::memory_order_relaxed); }
    void waitingForDatabase(std::int64_t seconds, std::string_view who) override { wait.set(seconds, who); }
    void compacting() override
    {
        wait.clear();
        phase.store(Phase::Compacting, std::memory_order_relaxed);
        compactingNow.store(true, std::memory_order_relaxed);
    }

    std::atomic<Phase> phase{Phase::Starting};
    std::atomic<std::int64_t> counter{0};
    // While another program holds the database: how long the run has
    // waited for it, and who holds it.
    DatabaseWait wait;
    std::atomic<bool> compactingNow{false};
    MessageIcon icon_ = MessageIcon::Information;
    std::string text_;
};

ImportController::ImportController(converter::ImportRequest request, QObject* parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_reporter(std::make_unique<Reporter>())
    , m_job([this](const std::atomic<bool>&, DatabaseWait&) {
        m_outcome.result = converter::runImport(m_request, *m_reporter);
    })
{
    m_request.cancel = m_job.cancelFlag();
    m_timer = new QTimer(this);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, &ImportController::progressed);
    connect(&m_job, &DatabaseJob::finished, this, [this] {
        m_timer->stop();
        m_outcome.icon = m_reporter->icon_;
        m_outcome.text = m_reporter->text_;
        emit finished();
    });
}

// The job is the last member: it is destroyed first, cancelling and waiting
// for the worker before the request and the reporter it uses go.
ImportController::~ImportController() = default;

void ImportController::start()
{
    m_timer->start();
    m_job.start();
}

bool ImportController::compacting() const
{
    return m_reporter->compactingNow.load();
}

ImportController::Progress ImportController::progress() const
{
    Progress p;
    p.phase = m_reporter->phase.load(std::memory_order_relaxed);
    p.counter = m_reporter->counter.load(std::memory_order_relaxed);
    p.wait = m_reporter->wait.note();
    return p;
}

const ImportController::Outcome& ImportController::outcome() const
{
    return m_outcome;
}

} // namespace brimora::window
