#include "support/AccessTestFiles.h"
#include "support/SqlProbe.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/resource.h>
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
            if (::chdir(dir.c_str()) != 0)
                ::_exit(126);
            const fs::path outPath = stdoutTo.empty() ? dir / ".stdout" : stdoutTo;
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const fs::path errPath = stderrTo.empty() ? dir / ".stderr" : stderrTo;
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(err, 2);
            if (fileSizeLimit) {
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ::unsetenv("LANG");
            ::unsetenv("NO_COLOR");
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
    fs::path stdoutTo;        // where standard output goes instead of .stdout
    fs::path stderrTo;        // where standard error goes instead of .stderr
    rlim_t fileSizeLimit = 0; // RLIMIT_FSIZE of the run, in bytes, when set
};

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The whole of standard output as one JSON object; a stray byte before or
// after it fails the parse.
QJsonObject jsonOf(const Result& r)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << ": " << r.out;
    EXPECT_TRUE(document.isObject()) << r.out;
    return document.object();
}

// The value at a path of member names ("lists", "products", "read").
QJsonValue at(const QJsonValue& value)
{
    return value;
}

template <typename... Keys>
QJsonValue at(const QJsonValue& value, const char* key, Keys... keys)
{
    EXPECT_TRUE(value.isObject()) << "no object holds " << key;
    return at(value.toObject().value(QLatin1String(key)), keys...);
}

std::string text(const QJsonValue& value)
{
    return value.toString().toStdString();
}

std::int64_t count(const QJsonValue& value)
{
    EXPECT_TRUE(value.isDouble()) << "not a number";
    return value.toInteger(-1);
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
        {"no list", true, {"import"}, "indique ao menos uma tabela"},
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
        {"unknown option", true, {"import", "--produtos", "p.txt"}, "opção desconhecida '--produtos'"},
        {"missing value", true, {"import", "--products"}, "precisa de um valor"},
        {"no such folder", true, {"import", "-C", "nowhere", "--products", "p.txt"}, "não existe"},
        {"unknown command", true, {"importar"}, "comando desconhecido"},
        {"bad amount", true, {"packaging", "--lata", "doze"}, "não é um valor"},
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

// Every command answers -h, --help, `help COMMAND` and --version alike, and
// ends bad usage with 1; the help names what the command takes.
TEST_F(Cli, CommandTableHelpVersionAndExitStatus)
{
    const Result version = run({"--version"});
    ASSERT_EQ(version.status, 0);
    ASSERT_TRUE(version.out.starts_with("brimora ")) << version.out;

    const struct {
        const char* command;
        const char* usage;                // the first line of its help starts so
        std::vector<std::string> mention; // what its help must name
    } commands[] = {
        {"window", "Uso: brimora [window", {"--screenshot", "--tab 1|2", "--database"}},
        {"design", "Uso: brimora design", {"--form", "--reset", "--select", "--pages"}},
        {"import", "Uso: brimora import", {"--products", "--components", "--adjust", "--quiet", "--json"}},
        {"packaging", "Uso: brimora packaging", {"--lata", "--galao", "--quiet", "--json"}},
        {"init-db", "Uso: brimora init-db", {"--database", "--quiet"}},
        {"history", "Uso: brimora history", {"--run N", "--code", "--json", "--csv ARQUIVO", "Código de saída"}},
        {"undo", "Uso: brimora undo", {"--run N", "--skip-changed", "--dry-run", "--json", "Código de saída"}},
        {"gallery",
         "Uso: brimora gallery",
         {"gallery [--zoom N] SAIDA.png", "gallery --one", "gallery --tabs [", "gallery --tabstrip",
          "gallery --tabs-page", "Código de saída"}},
    };
    const Result top = run({"--help"});
    ASSERT_EQ(top.status, 0);
    EXPECT_TRUE(top.out.starts_with("Uso: brimora [COMANDO]")) << top.out;
    EXPECT_EQ(run({"-h"}).out, top.out);
    EXPECT_EQ(run({"help"}).out, top.out);
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        EXPECT_TRUE(contains(top.out, std::string("\n  ") + c.command + " ")) << top.out;
        const Result help = run({"help", c.command});
        ASSERT_EQ(help.status, 0) << help.err;
        EXPECT_TRUE(help.out.starts_with(c.usage)) << help.out;
        for (const std::string& word : c.mention)
            EXPECT_TRUE(contains(help.out, word)) << word;
        // Read on an 80-column terminal: no line wider, accents counted once.
        std::size_t column = 0;
        std::size_t widest = 0;
        for (const unsigned char byte : help.out) {
            if (byte == '\n')
                column = 0;
            else if ((byte & 0xC0) != 0x80)
                widest = std::max(widest, ++column);
        }
        EXPECT_LE(widest, 80u) << help.out;
        for (const char* flag : {"-h", "--help"}) {
            const Result r = run({c.command, flag});
            EXPECT_EQ(r.status, 0) << flag;
            EXPECT_EQ(r.out, help.out) << flag;
        }
        const Result own = run({c.command, "--version"});
        EXPECT_EQ(own.status, 0);
        EXPECT_EQ(own.out, version.out);
    }

    spit(dir / "p.txt", product("1", "Um", "1"));
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } usage[] = {
        {{"help", "importar"}, 1, "comando desconhecido 'importar'"},
        {{"help", "import", "packaging"}, 1, "um comando só"},
        {{"import", "--wipe=sim", "--products", "p.txt"}, 1, "a opção '--wipe' não leva valor"},
        {{"init-db", "a mais"}, 1, "argumento inesperado 'a mais'"},
        {{"packaging", "--json", "--lata"}, 1, "a opção '--lata' precisa de um valor"},
        // The value of an option is never taken for -h, --help or --version.
        {{"import", "--products", "--help"}, 1, "/--help - não foi encontrado"},
        {{"import", "--adjust", "--version"}, 1, "indique ao menos uma tabela"},
        {{"gallery", "--one"}, 1, "brimora gallery: "},
        {{"gallery", "--one", "x.png", "Shape=abc"}, 1, "Tente 'brimora gallery --help'"},
        {{"gallery", "--tabstrip", "--hover", "12", "x.png"}, 1, "brimora gallery: "},
        {{"gallery", "--tabs-page", "--page", "4", "x.png"}, 1, "brimora gallery: "},
        {{"gallery", (dir / "nowhere" / "x.png").string()}, 2, "x.png"},
        {{"window", "--tab", "3", "--screenshot", "x.png"}, 1, "--tab leva 1 (importação) ou 2 (embalagens)"},
        {{"design", "--select", "ABA"}, 1, "--select vai com --screenshot"},
    };
    env["QT_QPA_PLATFORM"] = "offscreen";
    for (const auto& c : usage) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
        EXPECT_TRUE(contains(r.err, c.err)) << c.args.back() << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args.back() << ": " << r.out;
    }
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
    const std::string other = std::string("PK\x03\x04", 4) + std::string(4096, '\x11');
    spit(dir / "Brimora.mdb", other);
    const Result r = run({"import", "--products", "p.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "Brimora.mdb")) << r.err;
    EXPECT_TRUE(slurp(dir / "Brimora.mdb") == other);
    EXPECT_FALSE(fs::exists(dir / "BrimoraNew.mdb"));
}

TEST_F(Cli, AnAccessFileWhereTheDatabaseShouldBeIsRefusedByEveryCommand)
{
    spit(dir / "p.txt", product("1", "Um", "1"));
    // A Jet 4 header is enough: the refusal comes before anything else.
    const std::string access = std::string("\0\x01\0\0Standard Jet DB\0", 19) + std::string(4096 - 19, '\0');
    spit(dir / "Brimora.mdb", access);
    const std::vector<std::vector<std::string>> commands = {
        {"import", "--products", "p.txt"},
        {"import", "--products", "p.txt", "--dry-run"},
        {"packaging"},
        {"packaging", "--lata", "1,00", "--galao", "2,00"},
        {"init-db"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0] + (command.size() > 1 ? " " + command[1] : std::string()));
        const Result r = run(command);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_TRUE(contains(r.err, "Brimora.mdb\" é um banco de dados do Access")) << r.err;
        EXPECT_TRUE(contains(r.err, "brimora migrate")) << r.err;
        EXPECT_TRUE(contains(r.err, "Brimora.access.mdb")) << r.err;
        EXPECT_TRUE(slurp(dir / "Brimora.mdb") == access);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 5) << "a file appeared";
    }
}

TEST_F(Cli, MigrateInPlaceThenIntoTheDatabaseWithItsExitStatuses)
{
    const fs::path mdb = brimora::testing::copyAccessFile("DateTestDatabase.mdb", dir, "Brimora.mdb");
    const fs::path accdb = brimora::testing::copyAccessFile("ASampleDatabase.accdb", dir, "loja.accdb");
    BRIMORA_REQUIRE_ACCESS_FILE(mdb);
    const std::string original = slurp(mdb);

    Result r = run({"migrate", "--dry-run"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "\"DateTest\": 6 registros, 6 colunas")) << r.out;
    EXPECT_TRUE(slurp(mdb) == original);
    EXPECT_FALSE(fs::exists(dir / "Brimora.access.mdb"));

    r = run({"migrate"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "Conversão concluída")) << r.out;
    EXPECT_TRUE(slurp(dir / "Brimora.access.mdb") == original);
    EXPECT_EQ(rows("SELECT count(*) FROM DateTest"), std::vector<std::string>{"6"});

    r = run({"migrate"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "já é um banco de dados deste programa")) << r.err;

    r = run({"migrate", "loja.accdb"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "\"Asset Items\": 65 registros, 13 colunas, 1 índice único")) << r.out;
    EXPECT_TRUE(contains(r.out, "consulta salva")) << r.out;
    EXPECT_EQ(rows("SELECT count(*) FROM \"Asset Items\""), std::vector<std::string>{"65"});

    // The table holds rows now: refused by name, nothing written.
    r = run({"migrate", "loja.accdb"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "\"Asset Items\" já existe")) << r.err;
    EXPECT_EQ(rows("SELECT count(*) FROM \"Asset Items\""), std::vector<std::string>{"65"});

    EXPECT_EQ(run({"migrate", "a.mdb", "b.mdb"}).status, 1);
    EXPECT_EQ(run({"migrate", "--code-page", "x"}).status, 1);
    r = run({"migrate", "missing.mdb"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "missing.mdb")) << r.err;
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
        bool json;
    } cases[] = {{SIGINT, 130, false}, {SIGTERM, 143, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        std::vector<std::string> args{"import", "--products", "big.txt", "--wipe"};
        if (c.json)
            args.push_back("--json");
        const pid_t pid = spawn(args);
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
        if (c.json) {
            EXPECT_EQ(text(at(jsonOf(r), "outcome")), "cancelled");
        }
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
        EXPECT_TRUE(contains(r.err, "a saída não pôde ser escrita")) << r.err;
    }
}

// Under a file-size limit the write that passes it fails and the run says
// so, with the database as it was, instead of the signal ending it unheard.
TEST_F(Cli, AFileSizeLimitFailsTheRunWithItsReasonAndKeepsTheDatabase)
{
    ASSERT_EQ(run({"init-db"}).status, 0);
    spit(dir / "p.txt", product("1", "Um", "1"));
    ASSERT_EQ(run({"import", "--products", "p.txt"}).status, 0);
    std::string big;
    for (int i = 2; i <= 3000; ++i)
        big += product(std::to_string(i), "Tinta", "1,00");
    spit(dir / "p.txt", big);
    fileSizeLimit = fs::file_size(dir / "Brimora.mdb") + 4096;
    const Result r = run({"import", "--products", "p.txt"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(contains(r.err, "nada foi gravado")) << r.err;
    fileSizeLimit = 0;
    EXPECT_TRUE(rows("PRAGMA integrity_check") == std::vector<std::string>{"ok"});
    EXPECT_TRUE(rows("SELECT Codigo FROM Produtos") == std::vector<std::string>{"1"});
}

TEST_F(Cli, PackagingAmountWithAStrayGroupingSeparatorIsRefused)
{
    ASSERT_EQ(run({"init-db"}).status, 0);
    ASSERT_EQ(run({"packaging", "--lata", "10,00", "--galao", "20,00"}).status, 0);
    // Under pt_BR the point groups thousands: "12.50" is a slip, not 1250.
    const Result r = run({"packaging", "--lata", "12.50"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "'12.50' não é um valor para --lata")) << r.err;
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
    // The waiting command looks at the file now and then: this connection's
    // commit may meet such a look, and waits it out as any writer would.
    first.exec("PRAGMA busy_timeout = 5000");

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

// A script reads the same facts from --json as the rows in the database show.
TEST_F(Cli, JsonSummaryAgreesWithTheStoredRows)
{
    ASSERT_EQ(run({"init-db"}).status, 0);
    spit(dir / "p.txt", product("10", "Dez", "1,00") + product("20", "Vinte", "2,00") + product("10", "Dez de novo", "3,00")
                            + crlf({"30", "Cortado", "G"}));
    spit(dir / "c.txt", component("C1", "Base", "4,00"));
    Result r = run({"import", "--products", "p.txt", "--components", "c.txt", "--json"});
    ASSERT_EQ(r.status, 2) << r.err;
    QJsonObject json = jsonOf(r);
    EXPECT_EQ(text(at(json, "outcome")), "finished_with_errors");
    EXPECT_TRUE(contains(r.err, "Importação finalizada com erros")) << r.err;
    EXPECT_TRUE(contains(r.err, text(at(json, "message")))) << text(at(json, "message"));
    EXPECT_EQ(text(at(json, "database")), (dir / "Brimora.mdb").string());
    const QJsonObject products = at(json, "lists", "products").toObject();
    EXPECT_EQ(text(at(products, "path")), (dir / "p.txt").string());
    EXPECT_EQ(count(at(products, "read")), 4);
    EXPECT_EQ(count(at(products, "inserted")), 2);
    EXPECT_EQ(count(at(products, "updated")), 1);
    EXPECT_EQ(count(at(products, "not_stored")), 1);
    EXPECT_EQ(count(at(json, "lists", "components", "inserted")), 1);
    EXPECT_EQ(count(at(json, "failure_count")), 1);
    const QJsonObject failure = at(json, "failures").toArray().at(0).toObject();
    EXPECT_EQ(text(at(failure, "file")), (dir / "p.txt").string());
    EXPECT_EQ(count(at(failure, "record")), 4);
    EXPECT_TRUE(contains(text(at(failure, "message")), "termina no meio do registro")) << text(at(failure, "message"));
    EXPECT_TRUE(at(json, "compacted").toBool());
    EXPECT_TRUE(at(json, "backup").isNull());
    EXPECT_TRUE(rows("SELECT Codigo, Descricao FROM Produtos ORDER BY Codigo")
                == (std::vector<std::string>{"10|Dez de novo", "20|Vinte", "C1|Base"}));

    // A wipe names its copy, which holds the rows the table had.
    spit(dir / "p.txt", product("40", "Quarenta", "4,00"));
    r = run({"import", "--products", "p.txt", "--wipe", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    json = jsonOf(r);
    EXPECT_EQ(text(at(json, "outcome")), "succeeded");
    EXPECT_FALSE(at(json, "lists").toObject().contains("components"));
    EXPECT_TRUE(at(json, "wiped").toBool());
    EXPECT_EQ(count(at(json, "wiped_rows")), 3);
    EXPECT_EQ(text(at(json, "backup")), (dir / "Brimora.bak.mdb").string());
    EXPECT_TRUE(brimora::testing::Sql(dir / "Brimora.bak.mdb").rows("SELECT count(*) FROM Produtos")
                == std::vector<std::string>{"3"});
    EXPECT_TRUE(rows("SELECT Codigo FROM Produtos") == std::vector<std::string>{"40"});
    EXPECT_TRUE(contains(r.err, "Importação finalizada com sucesso !")) << r.err;

    // A refusal is a document too, and writes nothing.
    r = run({"import", "--products", "nada.txt", "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(text(at(jsonOf(r), "outcome")), "refused");

    // No amount stored yet: null, not zero.
    r = run({"packaging", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    json = jsonOf(r);
    EXPECT_FALSE(at(json, "saved").toBool());
    EXPECT_TRUE(at(json, "lata").isNull());
    EXPECT_TRUE(at(json, "galao").isNull());

    // Amounts as decimal strings with a point, whatever the locale.
    for (const char* locale : {"pt_BR.UTF-8", "en_US.UTF-8"}) {
        SCOPED_TRACE(locale);
        env["LC_ALL"] = locale;
        r = run({"packaging", "--lata", locale[0] == 'p' ? "1.234,5" : "1,234.5", "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        json = jsonOf(r);
        EXPECT_TRUE(at(json, "saved").toBool());
        EXPECT_EQ(text(at(json, "lata")), "1234.50");
        EXPECT_EQ(text(at(json, "galao")), "0.00");
        EXPECT_TRUE(rows("SELECT printf('%.2f', Lata) FROM Embalagem") == std::vector<std::string>{text(at(json, "lata"))});
        EXPECT_TRUE(contains(r.err, "gravados com sucesso")) << r.err;
    }
}

TEST_F(Cli, SummaryCountsAreGroupedAsTheLocaleGroupsAndQuietKeepsOnlyErrors)
{
    ASSERT_EQ(run({"init-db", "--quiet"}).status, 0);
    std::string list;
    for (int i = 0; i < 1200; ++i)
        list += component("K" + std::to_string(i), "Base", "1,00");
    spit(dir / "c.txt", list);
    const struct {
        const char* locale;
        const char* summary;
    } cases[] = {
        {"pt_BR.UTF-8", "lidos 1.200, inseridos 1.200, atualizados 0, não gravados 0"},
        {"en_US.UTF-8", "lidos 1,200, inseridos 0, atualizados 1,200, não gravados 0"},
        {"C", "lidos 1200, inseridos 0, atualizados 1200, não gravados 0"},
    };
    for (const auto& c : cases) {
        env["LC_ALL"] = c.locale;
        const Result r = run({"import", "--components", "c.txt"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.out, c.summary)) << c.locale << ": " << r.out;
    }
    EXPECT_EQ(count(at(jsonOf(run({"import", "--components", "c.txt", "--json"})), "lists", "components", "read")), 1200);

    Result r = run({"import", "--components", "c.txt", "--quiet"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    r = run({"packaging", "--lata", "1", "--galao", "2", "--quiet"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_TRUE(rows("SELECT Lata, Galao FROM Embalagem") == std::vector<std::string>{"1|2"});
    spit(dir / "c.txt", component("K1", "Base", "1,00") + crlf({"K2", "UN"}));
    r = run({"import", "--components", "c.txt", "--quiet"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(contains(r.err, "Importação finalizada com erros")) << r.err;
    r = run({"init-db", "--quiet"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "já existe")) << r.err;
}

// Standard error on a terminal: the counter shows, and escape sequences go
// only to a terminal that takes them.
TEST_F(Cli, ProgressOnATerminalWritesEscapesOnlyWhereTheyAreUnderstood)
{
    ASSERT_EQ(run({"init-db"}).status, 0);
    spit(dir / "c.txt", component("K1", "Base", "1,00") + component("K2", "Base", "2,00"));
    const struct {
        std::map<std::string, std::string> env;
        std::vector<std::string> extra;
        bool counter;
        bool escapes;
    } cases[] = {
        {{{"TERM", "xterm"}}, {}, true, true},
        {{{"TERM", "dumb"}}, {}, true, false},
        {{{"TERM", "xterm"}, {"NO_COLOR", "1"}}, {}, true, false},
        {{{"TERM", "xterm"}}, {"--quiet"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env.begin()->second + (c.env.size() > 1 ? " NO_COLOR" : "") + (c.extra.empty() ? "" : " --quiet"));
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        const std::string terminal = ::ptsname(master);
        std::vector<std::string> args{"import", "--components", "c.txt"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        auto saved = env;
        env.erase("NO_COLOR");
        for (const auto& [name, value] : c.env)
            env[name] = value;
        // Held open here too, so the terminal stays up until it is read.
        const int slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        stderrTo = terminal;
        const Result r = run(args);
        env = saved;
        stderrTo.clear();
        ::close(slave);
        std::string seen;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break; // EIO once every end of the terminal is closed
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(master);
        EXPECT_EQ(r.status, 0) << seen;
        EXPECT_EQ(contains(seen, "Lendo registro"), c.counter) << seen;
        EXPECT_EQ(contains(seen, "\033"), c.escapes) << seen;
    }
}

// An import says what it moved after everything it always said; history
// shows it, as text, JSON and CSV that reads back; undo takes it back once.
TEST_F(Cli, HistoryAndUndoOfAnImport)
{
    ASSERT_EQ(run({"init-db"}).status, 0);
    spit(dir / "p.txt", product("1", "Azul", "10,00") + product("2", "Verde; claro", "20,00"));
    ASSERT_EQ(run({"import", "--products", "p.txt"}).status, 0);
    spit(dir / "p.txt", product("1", "Azul", "25,00") + product("2", "Verde; claro", "19,00"));
    const Result second = run({"import", "--products", "p.txt"});
    ASSERT_EQ(second.status, 0) << second.err;
    const std::size_t message = second.out.find("Importação finalizada com sucesso !");
    const std::size_t history = second.out.find("Histórico: importação 2 registrada");
    ASSERT_NE(message, std::string::npos) << second.out;
    ASSERT_NE(history, std::string::npos) << second.out;
    EXPECT_LT(message, history);
    EXPECT_TRUE(contains(second.out, "Preços: 1 subiu, 1 caiu, 0 sem alteração; 0 produtos novos.")) << second.out;
    EXPECT_TRUE(contains(second.out, "Alterações acima de 50 %: 1 (confira-as).")) << second.out;
    EXPECT_TRUE(contains(second.out, "  1 Azul (PrecoConcentrado): 10,00 -> 25,00 (+150,0 %)")) << second.out;

    const Result json = run({"import", "--products", "p.txt", "--json"});
    ASSERT_EQ(json.status, 0);
    const QJsonObject doc = jsonOf(json);
    EXPECT_EQ(count(at(doc, "history_run")), 3);
    EXPECT_EQ(count(at(doc, "changes", "stayed")), 2);
    EXPECT_TRUE(doc.keys().contains("compacted"));

    const Result runs = run({"history", "--json"});
    ASSERT_EQ(runs.status, 0) << runs.err;
    EXPECT_EQ(at(jsonOf(runs), "runs").toArray().size(), 3);

    ASSERT_EQ(run({"history", "--run", "2", "--csv", "alteracoes.csv"}).status, 0);
    const std::string csv = slurp(dir / "alteracoes.csv");
    EXPECT_EQ(csv, "importacao;codigo;descricao;coluna;tipo;antes;depois;variacao_percentual\r\n"
                   "2;1;Azul;PrecoConcentrado;alterado;10,00;25,00;150,00\r\n"
                   "2;2;\"Verde; claro\";PrecoConcentrado;alterado;20,00;19,00;-5,00\r\n");

    // Run 3 changed nothing; undoing it leaves the prices, then run 2 goes.
    ASSERT_EQ(run({"undo"}).status, 0);
    const Result undo = run({"undo", "--json"});
    ASSERT_EQ(undo.status, 0) << undo.out;
    EXPECT_EQ(text(at(jsonOf(undo), "outcome")), "done");
    EXPECT_EQ(count(at(jsonOf(undo), "run")), 2);
    EXPECT_TRUE(rows("SELECT Codigo, PrecoConcentrado FROM Produtos ORDER BY Codigo")
                == (std::vector<std::string>{"1|10", "2|20"}));
    EXPECT_EQ(run({"undo", "--run", "2"}).status, 1);
    EXPECT_EQ(run({"undo", "--run", "dois"}).status, 1);
    EXPECT_EQ(run({"history", "--run", "2", "--code", "1"}).status, 1);
}
