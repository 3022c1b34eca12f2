/*
 * Checks the process-wide ControlsRuntime. After a test changes screen metrics and system colours,
 * reset must restore the default screen and the classic colour table. A second runtime must be
 * refused with std::logic_error while the current one carries on. Reset must leave ControlRegistry
 * entries and its id counter alone.
 */
#include "controls/host/ControlRegistry.h"
#include "controls/host/ControlsRuntime.h"
#include "controls/host/HostedControl.h"

#include "support/NullControl.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brimora;
using namespace brimora::host;

namespace {

// The test program's runtime, as its support makes it and resets it before
// every test.
TEST(ControlsRuntime, ResetGoesBackToTheDefaultScreenAndTheClassicColours)
{
    ControlsRuntime& runtime = ControlsRuntime::current();
    EXPECT_EQ(runtime.paintEnvironment().screen.width, 1024) << "a test starts on the default screen";
    EXPECT_EQ(runtime.paintEnvironment().colors, classicSystemColors());
    runtime.setScreenMetrics({800, 600, 12, 12});
    runtime.setSystemColor(15, rgb(1, 2, 3));
    runtime.setSystemColor(kSystemColorCount, rgb(9, 9, 9)); // outside the table: ignored
    EXPECT_EQ(runtime.paintEnvironment().screen.twipsPerPixelY, 12);
    // kSysButtonFace is expected to resolve through colour index 15, so the value set just above
    // shows through resolveColor.
    EXPECT_EQ(resolveColor(kSysButtonFace, runtime.paintEnvironment().colors), rgb(1, 2, 3));
    runtime.reset();
    EXPECT_EQ(runtime.paintEnvironment().screen.width, 1024);
    EXPECT_EQ(runtime.paintEnvironment().screen.twipsPerPixelY, 15);
    EXPECT_EQ(runtime.paintEnvironment().colors, classicSystemColors());
}

TEST(ControlsRuntime, ThereIsOnlyOneAndAResetKeepsTheControlsRegistered)
{
    // Constructing a ControlsRuntime while one exists must throw, and the refused object must
    // leave the current runtime in place.
    EXPECT_THROW(ControlsRuntime second, std::logic_error);
    EXPECT_TRUE(ControlsRuntime::exists()) << "the refused one took nothing down";

    brimora::testing::NullControl dummy;
    const std::int32_t id = ControlRegistry::add(&dummy);
    ControlsRuntime::current().reset();
    EXPECT_EQ(ControlRegistry::find(id), &dummy) << "a control alive stays findable";
    ControlRegistry::remove(id);
    // A fresh add after the remove must get a strictly larger id, showing that reset kept the
    // counter instead of restarting it.
    const std::int32_t next = ControlRegistry::add(&dummy);
    EXPECT_GT(next, id) << "ids are not reused after a reset";
    ControlRegistry::remove(next);
}

} // namespace
