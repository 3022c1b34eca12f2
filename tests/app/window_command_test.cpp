/*
 * Runs the built brimora program as a shell child process and checks its exit status, its stderr
 * text and the PNG files it writes. Each test builds an environment prefix that unsets or sets
 * display variables, config paths, locale or file-size limits, then calls runBrimora once per
 * case. runBrimora joins prefix, program path, arguments and redirections into one command line
 * and reads stderr back from a file. Every call in a test reuses the same err path, so each read
 * sees only the latest run's output because the shell truncates the file on redirection.
 */
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// BRIMORA_BINARY_DIR must be defined when this file is compiled; the program is looked up there by
// its fixed name.
const fs::path kBrimoraProgram = fs::path(BRIMORA_BINARY_DIR) / "brimora";

// The status is -1 when the shell did not exit normally, a value no test expects, so a crash fails
// every status check.
struct Outcome {
    int status = -1;
    std::string err;
};

// Runs the program through the shell with the given environment prefix;
// stderr is kept, stdout goes to `out`.
Outcome runBrimora(const std::string& env, const std::string& args, const fs::path& errFile,
                   const std::string& out = "/dev/null")
{
    // Only the program path and the stderr file are single-quoted here; env, args and out go in as
    // written, so callers quote their own paths with spaces, as the tests do with '...'.
    const std::string command =
        env + " '" + kBrimoraProgram.string() + "' " + args + " 2>'" + errFile.string() + "' >" + out;
    // std::system returns the shell's wait status; the program is the shell's last command, so the
    // shell's exit code is the program's.
    const int raw = std::system(command.c_str());
    Outcome o;
    // A run killed by a signal is turned into -1 instead of a signal-encoded number.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errFile);
    // If the program never wrote stderr the file is still created empty by the redirection, so err
    // is an empty string, not a read failure.
    o.err.assign(std::istreambuf_iterator<char>(in), {});
    return o;
}

} // namespace

// Both a bare run and "window" must fail the same way once no platform is available: unsetting
// DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM leaves Qt nothing to connect to.
TEST(WindowCommand, WithoutADisplayItSaysSoInOneLine)
{
    brimora::testing::TempDir dir{"brimora-window-cmd"};
    for (const char* args : {"", "window"}) {
        SCOPED_TRACE(args);
        const Outcome o = runBrimora("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM", args, dir.path() / "err");
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("não há tela"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("brimora --help"), std::string::npos) << o.err;
        // Exactly one newline means the message is a single line with nothing else appended to
        // stderr.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
    // A display that cannot be reached ends the same way, never in a crash.
    const Outcome o =
        runBrimora("env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:9876", "window", dir.path() / "err");
    // Display :9876 is a display number assumed not to be served, so the connection attempt itself
    // fails.
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find("brimora --help"), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
}

// With DISPLAY unset the window command must still render its screenshot offscreen.
// XDG_CONFIG_HOME points config into the temp folder so no user settings leak into the run, and
// the locale is fixed for the expected text.
TEST(WindowCommand, ScreenshotOfEachTabWithoutADisplay)
{
    brimora::testing::TempDir dir{"brimora-window-cmd"};
    fs::create_directory(dir.path() / "config");
    const std::string env =
        "env -u DISPLAY XDG_CONFIG_HOME='" + (dir.path() / "config").string() + "' LC_ALL=pt_BR.UTF-8";
    // ASSERT stops the test here because the packaging and window runs need the database this
    // creates in the folder.
    ASSERT_EQ(runBrimora(env, "init-db -C '" + dir.path().string() + "'", dir.path() / "err").status, 0);
    ASSERT_EQ(
        runBrimora(env, "packaging -C '" + dir.path().string() + "' --lata 45,90 --galao 139,90", dir.path() / "err")
            .status,
        0);
    for (const char* tab : {"1", "2"}) {
        SCOPED_TRACE(tab);
        const fs::path png = dir.path() / (std::string("tab") + tab + ".png");
        const Outcome o =
            runBrimora(env, "window -C '" + dir.path().string() + "' --screenshot '" + png.string() + "' --tab " + tab,
                       dir.path() / "err");
        ASSERT_EQ(o.status, 0) << o.err;
        QImage image(QString::fromStdString(png.string()));
        // Both tabs produce the same 413×269 picture, so the window size does not depend on the
        // tab shown.
        ASSERT_EQ(image.size(), QSize(413, 269));
        // The backdrop's first and last rows, left of the tab strip.
        EXPECT_EQ(QColor(image.pixel(3, 30)), QColor(255, 255, 255));
        EXPECT_EQ(QColor(image.pixel(3, 266)), QColor(169, 209, 222));
    }
    // Tab 3 is rejected with status 1 and an error that names the option.
    const Outcome bad = runBrimora(env, "window --tab 3 --screenshot x.png", dir.path() / "err");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("--tab"), std::string::npos) << bad.err;
    // A -C folder that does not exist must fail with status 1 rather than create it or render an
    // empty window.
    const Outcome noDir = runBrimora(env, "window --screenshot x.png -C /nonexistent/folder", dir.path() / "err");
    EXPECT_EQ(noDir.status, 1);
}

// Under QT_SCALE_FACTOR the picture is saved at device pixels: 413×269 becomes 826×538 at 2 and
// 619.5×403.5, rounded to 620×404, at 1.5. Logical row 266 spans device rows 532–533 at factor 2
// and 399–400.5 at 1.5, so lastRow picks its bottom device row, 533 or 400.
TEST(WindowCommand, ScaledScreensKeepTheLayoutAtTheDevicesPixels)
{
    brimora::testing::TempDir dir{"brimora-window-cmd"};
    fs::create_directory(dir.path() / "config");
    const struct {
        const char* factor;
        QSize size;
        int firstRow; // Picture1's first device row (30 logical)
        int lastRow;  // its last device row (266 logical)
    } cases[] = {{"2", {826, 538}, 60, 533}, {"1.5", {620, 404}, 45, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        // Each case overwrites the same file, which is read back before the next case runs.
        const fs::path png = dir.path() / "scaled.png";
        const std::string env = std::string("env -u DISPLAY QT_SCALE_FACTOR=") + c.factor + " XDG_CONFIG_HOME='"
                                + (dir.path() / "config").string() + "'";
        const Outcome o = runBrimora(env, "window -C '" + dir.path().string() + "' --screenshot '" + png.string() + "'",
                                     dir.path() / "err");
        ASSERT_EQ(o.status, 0) << o.err;
        const QImage image(QString::fromStdString(png.string()));
        ASSERT_EQ(image.size(), c.size);
        // The backdrop is drawn at the device's pixels: its first rows white,
        // its last steel blue, never a blend of neighbouring bands.
        EXPECT_EQ(QColor(image.pixel(4, c.firstRow)), QColor(255, 255, 255));
        EXPECT_EQ(QColor(image.pixel(4, c.lastRow)), QColor(169, 209, 222));
    }
}

// A picture that did not reach the disk is not a success, and no empty or
// half-written file is left in its place; nor is a help text that went
// nowhere.
TEST(WindowCommand, PicturesAndHelpThatCannotBeWrittenFailWithTheReason)
{
    // /dev/full makes every write fail with ENOSPC, and "ulimit -f 1" caps files at one block, so
    // a PNG write fails with EFBIG. Each case must exit non-zero with the system's reason in
    // stderr.
    brimora::testing::TempDir dir{"brimora-window-cmd"};
    const std::string shot = "'" + (dir.path() / "shot.png").string() + "'";
    const struct {
        const char* prefix;
        std::string args;
        const char* reason;
        // stdout goes to /dev/null unless a case sends it to /dev/full, which only the help cases
        // do, so printing the help fails.
        const char* out = "/dev/null";
    } cases[] = {
        {"", "window --screenshot /dev/full", "No space left on device"},
        {"", "gallery --one /dev/full", "No space left on device"},
        {"", "gallery --tabstrip /dev/full", "No space left on device"},
        {"", "gallery --tabs-page /dev/full", "No space left on device"},
        {"ulimit -f 1;", "window --screenshot " + shot, "File too large"},
        {"ulimit -f 1;", "gallery --one --zoom 8 " + shot, "File too large"},
        {"", "window --help", "the output could not be written", "/dev/full"},
        {"", "design --help", "the output could not be written", "/dev/full"},
        {"", "gallery --help", "the output could not be written", "/dev/full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // The prefix comes before the variable assignment, so "ulimit -f 1;" runs in the shell
        // first and the limit applies to the program.
        const Outcome o =
            runBrimora(std::string(c.prefix) + " QT_QPA_PLATFORM=offscreen", c.args, dir.path() / "err", c.out);
        EXPECT_NE(o.status, 0);
        EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
        // Checked after every case, so no case may leave a file at that path, whether empty,
        // partly written or left by an earlier case.
        EXPECT_FALSE(fs::exists(dir.path() / "shot.png"));
    }
}
