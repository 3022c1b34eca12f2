#include "support/SqlProbe.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kBrimora = fs::path(BRIMORA_BINARY_DIR) / "brimora";

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string crlf(std::initializer_list<std::string> lines)
{
    std::string out;
    for (const auto& line : lines)
        out += line + "\r\n";
    return out;
}

// Windows-1252 "ç" and "ã", as the paint maker's lists have them.
const std::string kCedilla = "\xE7";
const std::string kATilde = "\xE3";

std::string product(const std::string& code, const std::string& descricao, const std::string& preco)
{
    return crlf(
        {code, descricao, "Acr", "2024", "GP1", "U1", "Kelvanto", "1,50", "2,50", preco, "4,00", "Nacional", ""});
}

std::string component(const std::string& code, const std::string& descricao, const std::string& preco)
{
    return crlf({code, "UN", descricao, preco});
}

struct Result {
    int status = -1; // exit status, or -signal
    std::string out;
    std::string err;
};

// Runs the program in a folder of its own with its own settings folder and
// locale, as a user would from a shell.
class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(dir / "config");
        env["XDG_CONFIG_HOME"] = (dir / "config").string();
        env["LC_ALL"] = "pt_BR.UTF-8";
    }

    pid_t spawn(const std::vector<std::string>& args)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::chdir(dir.c_str());
            const fs::path outPath = stdoutTo.empty() ? dir / ".stdout" : stdoutTo;
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open((dir / ".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::unsetenv("LANG");
            ::unsetenv("LC_NUMERIC");
            for (const auto& [name, value] : env)
                ::setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> argv;
            std::string program = kBrimora.string();
            argv.push_back(program.data());
            std::vector<std::string> copy = args;
            for (auto& a : copy)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    }

    Result wait(pid_t pid)
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        Result r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        r.out = slurp(dir / ".stdout");
        r.err = slurp(dir / ".stderr");
        return r;
    }

    Result run(const std::vector<std::string>& args) { return wait(spawn(args)); }

    std::vector<std::string> rows(const std::string& sql)
    {
        return brimora::testing::Sql(dir / "Brimora.mdb").rows(sql);
    }

    brimora::testing::TempDir tmp{"brimora-e2e"};
    fs::path dir = tmp.path();
    std::map<std::string, std::string> env;
    fs::path stdoutTo; // where standard output goes instead of .stdout
};

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(Cli, InitDbCreatesOnceAndRefusesToOverwrite)
{
    Result r = run({"init-db"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "Brimora.mdb"));
    EXPECT_TRUE(rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")
                == (std::vector<std::string>{"Embalagem", "Produtos"}));
    spit(dir / "marker", "");
    const std::string before = slurp(dir / "Brimora.mdb");
    r = run({"init-db", "-C", dir.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "já existe")) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(slurp(dir / "Brimora.mdb") == before);
}

TEST_F(Cli, ImportsBothListsAndRemembersTheSettings)
{
    ASSERT_EQ(run({"init-db"}).status, 0);
    spit(dir / "produtos.txt", product("0100-1", "Tinta Acr\xEDlica Ver" + kATilde + "o", "10,00")
                                   + product("0200-2", "Esmalte Lim" + kATilde + "o", "20,00")
                                   + product("0100-1", "Tinta revista", "12,00"));
    spit(dir / "componentes.txt",
         component("2002", "Pigmento A" + kCedilla + "o", "10,00") + component("C7", "Base", "3,3333"));
    const Result r =
        run({"import", "--products", "produtos.txt", "--components", "componentes.txt", "--adjust", "2,5"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "Importação finalizada com sucesso !")) << r.out;
    EXPECT_TRUE(contains(r.out, "lidos 3, inseridos 2, atualizados 1, não gravados 0")) << r.out;
    EXPECT_TRUE(contains(r.out, "lidos 2, inseridos 1, atualizados 1, não gravados 0")) << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err; // no terminal: no progress
    EXPECT_TRUE(
        rows("SELECT Codigo, Descricao, PrecoConcentrado, CustoDiluido FROM Produtos ORDER BY Codigo")
        == (std::vector<std::string>{"1001|Tinta revista|12|2.5", "2002|Pigmento Aço|10.25|0", "C7|Base|3.42|0"}));
    const std::string ini = slurp(dir / "config" / "Kelvanto.ini");
    EXPECT_TRUE(contains(ini, "[Tintas]\nArquivo Brimora=" + (dir / "produtos.txt").string())) << ini;
    EXPECT_TRUE(contains(ini, "[Reajuste]\nArquivo Brimora=2,5")) << ini;
    EXPECT_FALSE(fs::exists(dir / "BrimoraNew.mdb"));
}

TEST_F(Cli, RefusalsAndBadUsage)
{
    spit(dir / "p.txt", product("1", "Um", "1"));
    const struct {
        const char* name;
        bool withDb;
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {"no list", true, {"import"}, "name at least one list"},
        {"empty adjustment",
         true,
         {"import", "--products", "p.txt", "--adjust", ""},
         "Favor informar um válor válido para o reajuste.\n"},
        {"adjustment not a number",
         false,
         {"import", "--products", "p.txt", "--adjust", "dez"},
         "Favor informar um válor válido para o reajuste.\n"},
        {"missing list", true, {"import", "--products", "nada.txt"}, " - não foi encontrado.\n"},
        {"folder as list", true, {"import", "--components", "config"}, " - não foi encontrado.\n"},
        {"missing database",
         false,
         {"import", "--products", "p.txt"},
         "Banco de dados - Brimora.mdb - não foi encontrado.\n"},
        {"unknown option", true, {"import", "--produtos", "p.txt"}, "unknown option '--produtos'"},
        {"missing value", true, {"import", "--products"}, "needs a value"},
        {"no such folder", true, {"import", "-C", "nowhere", "--products", "p.txt"}, "does not exist"},
        {"unknown command", true, {"importar"}, "unknown command"},
        {"bad amount", true, {"packaging", "--lata", "doze"}, "not an amount"},
        {"packaging without database", false, {"packaging"}, "Banco de dados - Brimora.mdb - não foi encontrado."},
        {"password in the URL",
         true,
         {"import", "--database", "postgresql://loja:segredo@db1/k", "--products", "p.txt"},
         "loja:***@db1"},
        {"password as a parameter", true, {"packaging", "--database", "postgresql:///k?password=segredo"}, "pgpass"},
        {"named file missing", true, {"packaging", "--database", "outro.mdb"}, "outro.mdb - não foi encontrado."},
    };
    for (const auto& c : cases) {
        fs::remove(dir / "Brimora.mdb");
        if (c.withDb) {
            ASSERT_EQ(run({"init-db"}).status, 0);
        }
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_TRUE(contains(r.err, c.err)) << c.name << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.name << ": " << r.out;
        EXPECT_FALSE(contains(r.err, "segredo")) << c.name << ": " << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "config" / "Kelvanto.ini"));
}

TEST_F(Cli, HelpAndVersion)
{
    for (const char* command : {"import", "packaging", "init-db"}) {
        const Result r = run({command, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(contains(r.out, std::string("Usage: brimora ") + command)) << r.out;
    }
    Result r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "Commands:"));
    r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("brimora ")) << r.out;
}

TEST_F(Cli, PackagingPricesStoreAndPrint)
{
    ASSERT_EQ(run({"init-db"}).status, 0);
    Result r = run({"packaging"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "Preço da lata de 1L: (sem valor)")) << r.out;

    r = run({"packaging", "--lata", "12,5", "--galao", "1.234,56"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "Preços da embalagens gravados com sucesso.\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "Preço da lata de 1L: 12,50\nPreço do galão de 3,6L: 1234,56\n")) << r.out;

    // An amount not given keeps its stored value; another locale reads a point.
    env["LC_ALL"] = "en_US.UTF-8";
    r = run({"packaging", "--galao", "40.9"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "Preço da lata de 1L: 12.50\nPreço do galão de 3,6L: 40.90\n")) << r.out;
    EXPECT_TRUE(rows("SELECT Lata, Galao FROM Embalagem") == std::vector<std::string>{"12.5|40.9"});
}

// Another program commits a new gallon price while "--lata" waits to
// write: the gallon price kept is read inside the save, so it stays.
TEST_F(Cli, PackagingKeepsAChangeAnotherProgramCommitsMeanwhile)
{
    ASSERT_EQ(run({"init-db"}).status, 0);
    ASSERT_EQ(run({"packaging", "--lata", "1", "--galao", "2"}).status, 0);
    brimora::testing::Sql other(dir / "Brimora.mdb");
    other.exec("BEGIN IMMEDIATE; UPDATE Embalagem SET Galao = 99");
    const pid_t saving = spawn({"packaging", "--lata", "5"});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    other.exec("COMMIT");
    const Result r = wait(saving);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(rows("SELECT Lata, Galao FROM Embalagem"), std::vector<std::string>{"5|99"});
}

// A report tool that keeps the file open makes a save wait, saying for
// whom, for as long as it takes; Ctrl+C gives up and stores nothing.
TEST_F(Cli, PackagingWaitsForAReaderAndCtrlCGivesUp)
{
    ASSERT_EQ(run({"init-db"}).status, 0);
    ASSERT_EQ(run({"packaging", "--lata", "1", "--galao", "2"}).status, 0);
    brimora::testing::Sql reader(dir / "Brimora.mdb");
    reader.exec("BEGIN; SELECT * FROM Embalagem;");
    reader.rows("SELECT count(*) FROM Embalagem");
    const pid_t saving = spawn({"packaging", "--lata", "5"});
    std::this_thread::sleep_for(std::chrono::milliseconds(7000));
    ::kill(saving, SIGINT);
    const Result r = wait(saving);
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_TRUE(contains(r.err, "Aguardando o banco de dados, em uso por app_tests (processo "
                                    + std::to_string(::getpid()) + ")"))
        << r.err;
    EXPECT_TRUE(contains(r.err, "ficaram como estavam")) << r.err;
    reader.exec("COMMIT");
    EXPECT_EQ(rows("SELECT Lata, Galao FROM Embalagem"), std::vector<std::string>{"1|2"});
}

TEST_F(Cli, RunWithErrorsEndsWithStatusTwoAndACriticalMessage)
{
    ASSERT_EQ(run({"init-db"}).status, 0);
    spit(dir / "p.txt", product("1", "Um", "1") + crlf({"2", "Cortado", "G"}));
    spit(dir / "vazio.txt", "");
    const Result r = run({"import", "--products", "p.txt", "--components", "vazio.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "Importação finalizada com erros ! Foi gravado 1 registro e houve 2 falhas.")) << r.err;
    EXPECT_TRUE(contains(r.err, "p.txt, registro 2: o arquivo termina no meio do registro")) << r.err;
    EXPECT_TRUE(contains(r.err, "vazio.txt: o arquivo está vazio")) << r.err;
    EXPECT_FALSE(contains(r.out, "sucesso"));
    EXPECT_TRUE(rows("SELECT Codigo FROM Produtos") == std::vector<std::string>{"1"});
}

TEST_F(Cli, DryRunChangesNothing)
{
    ASSERT_EQ(run({"init-db"}).status, 0);
    spit(dir / "p.txt", product("1", "Um", "1") + product("2", "Dois", "2"));
    const std::string before = slurp(dir / "Brimora.mdb");
    const Result r = run({"import", "--products", "p.txt", "--wipe", "--dry-run"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "Simulação")) << r.out;
    EXPECT_TRUE(contains(r.out, "lidos 2, inseridos 2")) << r.out;
    EXPECT_TRUE(slurp(dir / "Brimora.mdb") == before);
    EXPECT_FALSE(fs::exists(dir / "Brimora.bak.mdb"));
    EXPECT_FALSE(fs::exists(dir / "config" / "Kelvanto.ini"));
}

TEST_F(Cli, DatabaseThatIsNotSqliteIsLeftAlone)
{
    spit(dir / "p.txt", product("1", "Um", "1"));
    const std::string access = std::string("\0\x01\0\0Standard Jet DB\0", 19) + std::string(4096, '\x11');
    spit(dir / "Brimora.mdb", access);
    const Result r = run({"import", "--products", "p.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "Brimora.mdb")) << r.err;
    EXPECT_TRUE(slurp(dir / "Brimora.mdb") == access);
    EXPECT_FALSE(fs::exists(dir / "BrimoraNew.mdb"));
}

TEST_F(Cli, CompactionLeftoverThatCannotBeRemovedIsReported)
{
    ASSERT_EQ(run({"init-db"}).status, 0);
    spit(dir / "p.txt", product("1", "Um", "1"));
    // Something that is not this program's leftover stands where it was.
    fs::create_directory(dir / "BrimoraNew.mdb");
    spit(dir / "BrimoraNew.mdb" / "keep", "x");
    const Result r = run({"import", "--products", "p.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "não pôde ser apagado")) << r.err;
    EXPECT_TRUE(rows("SELECT Codigo FROM Produtos") == std::vector<std::string>{"1"});
    EXPECT_TRUE(rows("PRAGMA integrity_check") == std::vector<std::string>{"ok"});
    EXPECT_EQ(slurp(dir / "BrimoraNew.mdb" / "keep"), "x");
}

TEST_F(Cli, KilledImportLeavesTheDatabaseAsBefore)
{
    ASSERT_EQ(run({"init-db"}).status, 0);
    spit(dir / "p.txt", product("999999", "Antes", "1"));
    ASSERT_EQ(run({"import", "--products", "p.txt"}).status, 0);
    {
        std::ofstream big(dir / "big.txt", std::ios::binary);
        for (std::int64_t i = 0; i < 400000; ++i)
            big << product(std::to_string(1000000 + (i * 7919) % 400000), "Tinta " + std::to_string(i), "9,99");
    }
    const pid_t pid = spawn({"import", "--products", "big.txt", "--wipe"});
    // Kill it while its transaction is open: once its journal exists.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(dir / "Brimora.mdb-journal") && !fs::exists(dir / "Brimora.mdb-wal")
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ::kill(pid, SIGKILL);
    const Result r = wait(pid);
    ASSERT_EQ(r.status, -SIGKILL) << "the import ended before it could be killed: " << r.out;
    EXPECT_TRUE(rows("SELECT Codigo, Descricao FROM Produtos") == std::vector<std::string>{"999999|Antes"});
    EXPECT_TRUE(rows("PRAGMA integrity_check") == std::vector<std::string>{"ok"});
    // And the next run works.
    const Result again = run({"import", "--products", "p.txt"});
    EXPECT_EQ(again.status, 0) << again.err;
}

TEST_F(Cli, InterruptedImportRollsBackAndExitsWithTheSignalsStatus)
{
    ASSERT_EQ(run({"init-db"}).status, 0);
    spit(dir / "p.txt", product("999999", "Antes", "1"));
    ASSERT_EQ(run({"import", "--products", "p.txt"}).status, 0);
    const std::string settingsBefore = slurp(dir / "config" / "Kelvanto.ini");
    {
        std::ofstream big(dir / "big.txt", std::ios::binary);
        for (std::int64_t i = 0; i < 400000; ++i)
            big << product(std::to_string(1000000 + i), "Tinta " + std::to_string(i), "9,99");
    }
    const struct {
        int signal;
        int status;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        const pid_t pid = spawn({"import", "--products", "big.txt", "--wipe"});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(dir / "Brimora.mdb-journal") && !fs::exists(dir / "Brimora.mdb-wal")
               && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ::kill(pid, c.signal);
        const Result r = wait(pid);
        ASSERT_EQ(r.status, c.status) << "the import was not stopped as a cancel: " << r.out << r.err;
        EXPECT_TRUE(contains(r.err, "Importação cancelada")) << r.err;
        EXPECT_FALSE(contains(r.out + r.err, "sucesso")) << r.out;
        EXPECT_TRUE(rows("SELECT Codigo, Descricao FROM Produtos") == std::vector<std::string>{"999999|Antes"});
        EXPECT_EQ(slurp(dir / "config" / "Kelvanto.ini"), settingsBefore);
    }
}

TEST_F(Cli, OutputThatCannotBeWrittenIsAnError)
{
    ASSERT_EQ(run({"init-db"}).status, 0);
    spit(dir / "p.txt", product("1", "Um", "1"));
    stdoutTo = "/dev/full";
    const std::vector<std::vector<std::string>> commands = {
        {"--help"}, {"import", "--help"}, {"import", "--products", "p.txt"}, {"packaging"}};
    for (const auto& args : commands) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_TRUE(contains(r.err, "the output could not be written")) << r.err;
    }
}

TEST_F(Cli, PackagingAmountWithAStrayGroupingSeparatorIsRefused)
{
    ASSERT_EQ(run({"init-db"}).status, 0);
    ASSERT_EQ(run({"packaging", "--lata", "10,00", "--galao", "20,00"}).status, 0);
    // Under pt_BR the point groups thousands: "12.50" is a slip, not 1250.
    const Result r = run({"packaging", "--lata", "12.50"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "'12.50' is not an amount for --lata")) << r.err;
    EXPECT_TRUE(rows("SELECT Lata, Galao FROM Embalagem") == std::vector<std::string>{"10|20"});
    EXPECT_EQ(run({"packaging", "--lata", "1.250,00"}).status, 0);
    EXPECT_TRUE(rows("SELECT Lata FROM Embalagem") == std::vector<std::string>{"1250"});
}

TEST_F(Cli, PackagingAmountsReadBackExactlyAtTheEdgesOfTheRange)
{
    ASSERT_EQ(run({"init-db"}).status, 0);
    Result r = run({"packaging", "--lata", "549755813887,9999", "--galao", "922337203685477"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "Preço da lata de 1L: 549755813887,9999")) << r.out;
    EXPECT_TRUE(contains(r.out, "Preço do galão de 3,6L: 922337203685477,00")) << r.out;

    // A fraction the file cannot keep as a number others read right is
    // refused, and neither amount is stored.
    r = run({"packaging", "--lata", "1", "--galao", "922337203685477,5807"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "922337203685477.5807")) << r.err;
    EXPECT_TRUE(contains(r.err, "outros programas o leriam errado")) << r.err;
    EXPECT_EQ(rows("SELECT printf('%.4f', Lata), Galao FROM Embalagem"),
              std::vector<std::string>{"549755813887.9999|922337203685477"});
}

// Another writer holds the database, as a long import does.
TEST_F(Cli, ASecondWriterWaitsForTheFirstOrSaysItCouldNot)
{
    ASSERT_EQ(run({"init-db"}).status, 0);
    spit(dir / "p.txt", product("1", "Um", "1"));
    brimora::testing::Sql first(dir / "Brimora.mdb");

    // Released within the wait: the second one stores its amounts.
    first.exec("BEGIN IMMEDIATE");
    pid_t second = spawn({"packaging", "--lata", "77", "--galao", "88"});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    first.exec("COMMIT");
    Result r = wait(second);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "gravados com sucesso")) << r.out;
    EXPECT_TRUE(rows("SELECT Lata, Galao FROM Embalagem") == std::vector<std::string>{"77|88"});

    // Held beyond the old 5 s: each command goes on waiting, says so, and
    // stops on Ctrl+C without claiming to have stored anything.
    first.exec("BEGIN IMMEDIATE");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"packaging", "--lata", "1", "--galao", "2"},
                                                 std::vector<std::string>{"import", "--products", "p.txt"}}) {
        const pid_t waiting = spawn(args);
        std::this_thread::sleep_for(std::chrono::milliseconds(6500));
        ::kill(waiting, SIGINT);
        r = wait(waiting);
        EXPECT_EQ(r.status, 130) << args.front() << ": " << r.err;
        EXPECT_TRUE(contains(r.err, "Aguardando o banco de dados, em uso por app_tests")) << r.err;
        EXPECT_FALSE(contains(r.out, "sucesso")) << r.out;
    }
    first.exec("COMMIT");
    EXPECT_TRUE(rows("SELECT Lata, Galao FROM Embalagem") == std::vector<std::string>{"77|88"});
    EXPECT_TRUE(rows("SELECT count(*) FROM Produtos") == std::vector<std::string>{"0"});
}
