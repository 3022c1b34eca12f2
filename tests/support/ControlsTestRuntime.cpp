#include "controls/host/ControlsRuntime.h"

#include <gtest/gtest.h>

// The controls' shared state belongs to the program's ControlsRuntime. A
// test program makes it before the first test, as the application does at
// start-up, and puts it back to the defaults before every test, so that a
// test that changes the screen or the colours leaves nothing behind.
namespace brimora::testing {
namespace {

class ControlsRuntimeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!host::ControlsRuntime::exists())
            new host::ControlsRuntime; // lives for the rest of the program, as the application's does
    }
};

class ControlsRuntimeReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (host::ControlsRuntime::exists())
            host::ControlsRuntime::current().reset();
    }
};

const bool g_registered = [] {
    ::testing::AddGlobalTestEnvironment(new ControlsRuntimeEnvironment);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ControlsRuntimeReset);
    return true;
}();

} // namespace
} // namespace brimora::testing
