#include "platform/dao/file/FileOperations.h"

#include "common/NoCase.h"
#include "platform/dao/Recordset.h"

#include <system_error>
#include <unordered_set>
#include <utility>
#include <variant>

namespace brimora::dao::file {

namespace fs = std::filesystem;

namespace {

class FileWipeCopy final : public WipeCopy {
public:
    FileWipeCopy(fs::path database, std::string_view table, std::string_view fileName)
        : m_database(std::move(database))
        , m_table(table)
        , m_name(fileName)
        , m_copy(m_database.parent_path() / fs::path(m_name))
        , m_partial(m_database.parent_path() / fs::path(m_name + ".tmp"))
    {
    }

    const std::string& name() const override { return m_name; }
    std::string_view rowsGoTo() const override { return {}; }

    // It stays beside the earlier copy until the run commits: a run that is
    // cancelled or fails leaves the earlier copy in place.
    void take(const std::function<void()>& copying) override
    {
        std::error_code ignored;
        fs::remove(m_partial, ignored);
        try {
            // The copy must be able to take the earlier one's place once the
            // run commits; nothing is wiped when it could not.
            const fs::file_status earlier = fs::symlink_status(m_copy, ignored);
            if (fs::exists(earlier) && !fs::is_regular_file(earlier))
                throw Error(Error::Kind::AlreadyExists, "\"" + m_copy.string() + "\" existe e não é um arquivo comum");
            if (copying)
                copying();
            compactDatabase(m_database, m_partial);
            m_taken = true;
        } catch (...) {
            fs::remove(m_partial, ignored);
            throw;
        }
    }

    Kept settle(bool committed) override
    {
        Kept kept;
        if (!std::exchange(m_taken, false))
            return kept;
        std::error_code error;
        if (!committed) {
            fs::remove(m_partial, error);
            return kept;
        }
        fs::rename(m_partial, m_copy, error);
        if (error) {
            kept.file = m_partial;
            kept.failure = Failure("a tabela " + m_table + " foi zerada, mas a cópia de segurança ficou em \""
                                       + m_partial.string() + "\" (" + error.message() + ")",
                                   m_name);
            return kept;
        }
        kept.file = m_copy;
        return kept;
    }

private:
    fs::path m_database;
    std::string m_table;
    std::string m_name;
    fs::path m_copy;
    fs::path m_partial;
    bool m_taken = false;
};

// The copy is a file of its own: its rows are read from it and written
// into the database's own table (the database stays the file others have
// open).
class FileKeptCopy final : public KeptCopy {
public:
    FileKeptCopy(Engine& engine, std::string_view table, fs::path copy)
        : m_engine(engine), m_table(table), m_copy(std::move(copy))
    {
    }

    std::optional<Failure> missing() override
    {
        if (fs::exists(m_copy))
            return std::nullopt;
        return Failure("a cópia de segurança \"" + m_copy.string()
                           + "\" feita antes de zerar a tabela não existe mais; nada foi desfeito",
                       m_copy.string());
    }

    std::vector<std::string> texts(std::string_view column) override
    {
        if (!fs::exists(m_copy))
            return {};
        return open().texts("SELECT " + std::string(column) + " FROM " + m_table);
    }

    std::int64_t putBack(std::string_view keyColumn, std::string_view skip) override
    {
        if (auto failure = missing())
            throw *failure;
        std::unordered_set<std::string> skipped;
        for (const std::string& code : m_engine.texts("SELECT codigo FROM " + std::string(skip)))
            skipped.insert(lowerAscii(code));
        Database backup = open();
        const TableDef source = backup.tableDef(m_table);
        const std::vector<Field> fields = m_engine.readTable(m_table).fields;
        const std::string key(keyColumn);
        Recordset rows = backup.openRecordset(m_table);
        std::unique_ptr<RowWriter::Impl> writer = m_engine.appendRows(m_table);
        std::int64_t count = 0;
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            if (!skipped.empty() && skipped.contains(lowerAscii(rows.getText(key))))
                continue;
            for (const Field& field : fields) {
                if (!source.findField(field.name)) {
                    writer->null();
                    continue;
                }
                std::visit(
                    [&writer](const auto& v) {
                        using T = std::decay_t<decltype(v)>;
                        if constexpr (std::is_same_v<T, Null>)
                            writer->null();
                        else if constexpr (std::is_same_v<T, std::string>)
                            writer->text(v);
                        else if constexpr (std::is_same_v<T, std::int64_t>)
                            writer->integer(v);
                        else if constexpr (std::is_same_v<T, double>)
                            writer->real(v);
                        else
                            writer->currency(v);
                    },
                    rows.get(field.name));
            }
            writer->endRow();
            ++count;
        }
        writer->finish();
        return count;
    }

private:
    Database open() const
    {
        OpenOptions readOnly;
        readOnly.readOnly = true;
        return Database::open(m_copy, readOnly);
    }

    Engine& m_engine;
    std::string m_table;
    fs::path m_copy;
};

} // namespace

std::unique_ptr<KeptCopy> keptCopy(Engine& engine, std::string_view table, const fs::path& copy)
{
    return std::make_unique<FileKeptCopy>(engine, table, copy);
}

std::unique_ptr<WipeCopy> wipeCopy(const fs::path& database, std::string_view table, std::string_view fileName)
{
    return std::make_unique<FileWipeCopy>(database, table, fileName);
}

Maintenance maintain(const fs::path& database, std::chrono::milliseconds wait, const fs::path& leftover)
{
    Maintenance result;
    if (!leftover.empty()) {
        std::error_code error;
        fs::remove(leftover, error);
        if (error)
            result.failures.emplace_back("o arquivo temporário de uma importação anterior não pôde ser apagado ("
                                             + error.message() + ")",
                                         leftover.filename().string());
    }
    // In place, never through a new file renamed over the old one: the
    // database is shared, may sit behind a link, and others keep it open;
    // a renamed file would leave them writing into one without a name.
    try {
        // Compaction rewrites the whole file and so waits for every reader;
        // beside another program that keeps the file open it is left for a
        // later run rather than waited for.
        OpenOptions options;
        options.busyTimeout = wait;
        Database db = Database::open(database, options);
        db.compact();
    } catch (const Error& failure) {
        if (failure.kind() != Error::Kind::Busy) {
            result.failures.emplace_back(
                std::string("o banco de dados não foi compactado; os registros gravados estão nele: ") + failure.what());
            return result;
        }
        const std::string holders = fileHolders(database);
        result.skipped = "outro programa está com o banco de dados aberto"
                         + (holders.empty() ? std::string() : " (" + holders + ")")
                         + "; ele será compactado numa próxima importação";
        return result;
    } catch (const std::exception& failure) {
        result.failures.emplace_back(std::string("o banco de dados não foi compactado; os registros gravados estão nele: ")
                                     + failure.what());
        return result;
    }
    result.done = true;
    return result;
}

Database writableCopy(const fs::path& database, const fs::path& target, OpenOptions options)
{
    compactDatabase(database, target);
    // The copy takes the original's mode, which may forbid writing.
    std::error_code ignored;
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, ignored);
    return Database::open(target, std::move(options));
}

} // namespace brimora::dao::file
