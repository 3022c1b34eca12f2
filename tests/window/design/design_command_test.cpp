/*
 * Runs the built program as a child process with XDG_CONFIG_HOME pointed at a temporary folder, so
 * the user's copy of the form lives there, and checks its exit status, its output and its
 * screenshots. The fixture's window() helper screenshots tab 2 and keeps the run's outcome in
 * `last`, so a test can read that run's error output afterwards. The tests compare the built-in
 * form with an edited copy and a broken copy, check that "design --reset" deletes the copy and
 * reports when there is none, and check that usage mistakes exit with 1.
 */
#include "design_support.h"

#include <QImage>

#include <cstdlib>
#include <sys/wait.h>

using namespace brimora::window;
using namespace brimora::window::design::testing;

namespace {

// BRIMORA_BINARY_DIR is a macro supplied at build time, so the tests run the program built
// alongside them.
const fs::path kBrimoraProgram = fs::path(BRIMORA_BINARY_DIR) / "brimora";

struct Outcome {
    // Stays -1 when the child did not exit normally, for example when a signal ended it, so a test
    // expecting 0 or 1 fails.
    int status = -1;
    std::string out;
    std::string err;
};

// The program, with its settings folder (and so the user's copy of the
// form) in `config`.
Outcome run(const fs::path& config, const std::string& args)
{
    const fs::path out = config / "out.txt";
    const fs::path err = config / "err.txt";
    // Each path is wrapped in single quotes for the shell, but args is inserted as given, so
    // callers quote their own paths, as window() does. Output and errors go to files in the config
    // folder, and each run overwrites them.
    const std::string command = "env XDG_CONFIG_HOME='" + config.string() + "' '" + kBrimoraProgram.string() + "' "
                                + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    Outcome o;
    // std::system returns a wait status on POSIX, and the macros from sys/wait.h decode it into
    // the exit code.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = readFile(out);
    o.err = readFile(err);
    return o;
}

class DesignCommand : public ::testing::Test {
protected:
    // The tests write the edited form here, inside the folder given as XDG_CONFIG_HOME, and expect
    // the program to use it.
    fs::path copy() const { return dir / "Converte.form"; }
    QImage window(const std::string& name)
    {
        const fs::path shot = dir / name;
        const Outcome o = run(dir.path(), "window --tab 2 --screenshot '" + shot.string() + "'");
        EXPECT_EQ(o.status, 0) << o.err;
        last = o;
        return QImage(QString::fromStdString(shot.string()));
    }

    brimora::testing::TempDir dir{"brimora-design-cmd"};
    Outcome last;
};

} // namespace

TEST_F(DesignCommand, TheWindowRunsOnTheUsersCopyUntilResetRemovesIt)
{
    const QImage builtIn = window("built-in.png");
    ASSERT_FALSE(builtIn.isNull());

    std::string text = design::formText(FormFile::converte());
    // "TabWidth2 = i32 80" is 18 characters, so replace(at, 18, ...) swaps exactly that entry.
    const auto at = text.find("TabWidth2 = i32 80");
    ASSERT_NE(at, std::string::npos);
    writeFile(copy(), text.replace(at, 18, "TabWidth2 = i32 150"));
    const QImage designed = window("designed.png");
    // A wider second tab must change the picture, and no "não pode ser usado" report may appear,
    // which shows the copy was accepted.
    EXPECT_NE(designed, builtIn);
    EXPECT_EQ(last.err.find("não pode ser usado"), std::string::npos) << last.err;

    Outcome o = run(dir.path(), "design --reset");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("apagado"), std::string::npos) << o.out;
    EXPECT_FALSE(fs::exists(copy()));
    EXPECT_EQ(window("reset.png"), builtIn);

    // A second reset has nothing to delete, yet it still exits with 0 and says there is no copy.
    o = run(dir.path(), "design --reset");
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("Não há cópia"), std::string::npos) << o.out;
}

TEST_F(DesignCommand, ABrokenCopyIsReportedAndTheWindowRunsOnTheBuiltInForm)
{
    const QImage builtIn = window("built-in.png");
    std::string text = design::formText(FormFile::converte());
    // "NumberOfTabs = i32 2" is 20 characters, which matches the replace length below.
    const auto at = text.find("NumberOfTabs = i32 2");
    ASSERT_NE(at, std::string::npos);
    writeFile(copy(), text.replace(at, 20, "NumberOfTabs = i32 2147483647"));
    EXPECT_EQ(window("broken.png"), builtIn);
    EXPECT_NE(last.err.find("não pode ser usado"), std::string::npos) << last.err;
    EXPECT_NE(last.err.find("NumberOfTabs"), std::string::npos) << last.err;
    // The file is the user's: reported, not removed.
    EXPECT_TRUE(fs::exists(copy()));
}

TEST_F(DesignCommand, UsageMistakesAreRefused)
{
    // Each argument list is a usage mistake. The program must exit with 1 and name "brimora
    // design" in its error output.
    for (const char* args : {"design --reset --form x.form", "design --select ABA", "design --pages",
                             "design --screenshot '/tmp/never.png' --select Nothing"}) {
        SCOPED_TRACE(args);
        const Outcome o = run(dir.path(), args);
        EXPECT_EQ(o.status, 1) << o.err;
        EXPECT_NE(o.err.find("brimora design"), std::string::npos) << o.err;
    }
}
