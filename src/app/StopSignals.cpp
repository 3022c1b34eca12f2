/*
 * Installs one handler for SIGINT and SIGTERM that records which signal came and raises a shared
 * cancel flag; the destructor puts back the handlers the constructor saved, and exitStatus turns
 * the recorded signal into a shell status.
 */
#include "app/StopSignals.h"

#include <csignal>

namespace brimora::app {

namespace {

std::atomic<bool> g_cancel{false};
volatile std::sig_atomic_t g_signal = 0;

struct sigaction g_oldInt {};
struct sigaction g_oldTerm {};

extern "C" void onStopSignal(int signal)
{
    g_signal = signal;
    g_cancel.store(true);
}

} // namespace

StopSignals::StopSignals()
{
    g_cancel.store(false);
    g_signal = 0;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, &g_oldInt);
    sigaction(SIGTERM, &action, &g_oldTerm);
}

StopSignals::~StopSignals()
{
    sigaction(SIGINT, &g_oldInt, nullptr);
    sigaction(SIGTERM, &g_oldTerm, nullptr);
}

const std::atomic<bool>* StopSignals::cancel()
{
    return &g_cancel;
}

int StopSignals::exitStatus()
{
    // When no signal was recorded, the status is still SIGINT's.
    return 128 + (g_signal == SIGTERM ? SIGTERM : SIGINT);
}

} // namespace brimora::app
