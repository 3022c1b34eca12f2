/*
 * Converts an Access database into this program's database, table by table, either into a chosen
 * target or in place over the Access file. migrateAccess runs a Migration and turns Access,
 * database and cancel exceptions into a MigrationResult. Migration::run checks names and existing
 * tables, opens or creates the target (the temporary file of an InPlace when converting in place)
 * and keeps the original. It then copies every table inside one transaction through copyTable and
 * copyIndexes, and commits or rolls back. An in-place run finally renames the new file over the
 * original. Outcomes are written into the caller's MigrationResult.
 */
#include "converter/Migration.h"

#include "converter/InPlace.h"

#include "common/NoCase.h"
#include "platform/access/AccessFile.h"
#include "platform/dao/Database.h"
#include "platform/dao/TableDef.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brimora::converter {

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path)
{
    return "\"" + path.string() + "\"";
}

std::string plural(std::int64_t n, std::string_view one, std::string_view many)
{
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Thrown to end the run as a cancel; everything written is rolled back.
struct Cancelled {};

// A request without a cancel flag is never cancelled.
bool cancelled(const MigrationRequest& request)
{
    return request.cancel && request.cancel->load();
}

// How one Access column comes over.
struct ColumnPlan {
    access::ColumnInfo source;
    dao::ColumnSpec target;
    bool copied = true;   // false: left out (no exact reading of its type)
    bool asBlob = false;  // text kept as bytes (NUL on a server)
    bool inexact = false; // a value was rounded (fractions of a second)
};

// Text, Guid and Complex, the cases that break out of the switch, are all stored as text.
int fieldTypeFor(const access::ColumnInfo& column)
{
    using access::ColumnType;
    switch (column.type) {
    case ColumnType::Boolean: return dao::dbBoolean;
    case ColumnType::Byte: return dao::dbByte;
    case ColumnType::Integer: return dao::dbInteger;
    case ColumnType::Long: return dao::dbLong;
    case ColumnType::Currency: return dao::dbCurrency;
    case ColumnType::Single: return dao::dbSingle;
    case ColumnType::Double: return dao::dbDouble;
    case ColumnType::DateTime: return dao::dbDate;
    case ColumnType::Binary: return dao::dbBinary;
    case ColumnType::Ole: return dao::dbLongBinary;
    case ColumnType::Memo: return dao::dbMemo;
    case ColumnType::Numeric: return dao::dbDecimal;
    case ColumnType::Text:
    case ColumnType::Guid:
    case ColumnType::Complex: break;
    }
    return dao::dbText;
}

// Only a text value can count; blobs and other alternatives never do.
bool holdsNul(const access::Value& value)
{
    const auto* text = std::get_if<std::string>(&value);
    return text && text->find('\0') != std::string::npos;
}

// Dispatches on the value's alternative. Booleans go as 0 or 1, decimals and date-times as text,
// and inexact is set when a date-time lost fractions of a second.
void writeValue(dao::RowWriter& out, const ColumnPlan& column, const access::Value& value, bool& inexact)
{
    struct Visitor {
        dao::RowWriter& out;
        const ColumnPlan& column;
        bool& inexact;
        void operator()(access::Null) const { out.null(); }
        void operator()(bool v) const { out.integer(v ? 1 : 0); }
        void operator()(std::int64_t v) const { out.integer(v); }
        void operator()(double v) const { out.real(v); }
        void operator()(Currency v) const { out.currency(v); }
        void operator()(const access::Decimal& v) const { out.text(v.toString()); }
        void operator()(const access::DateTime& v) const
        {
            if (!v.exact)
                inexact = true;
            out.text(v.toIso());
        }
        void operator()(const std::string& v) const
        {
            // A column marked asBlob by copyTable's first pass writes its text as bytes, so an
            // embedded NUL survives.
            if (column.asBlob)
                out.blob(v);
            else
                out.text(v);
        }
        void operator()(const access::Blob& v) const { out.blob(v.bytes); }
    };
    std::visit(Visitor{out, column, inexact}, value);
}

// ---- The copy

class Migration {
public:
    Migration(const MigrationRequest& request, ImportReporter& reporter, MigrationResult& result)
        : m_request(request)
        , m_reporter(reporter)
        , m_result(result)
    {
    }

    void run()
    {
        access::ReadOptions options;
        options.codePage = m_request.codePage;
        // The Access file is opened before any check, so a file that cannot be read fails with
        // AccessError before anything is made.
        const access::AccessFile file = access::AccessFile::open(m_request.accessFile, options);

        std::optional<InPlace> inPlace;
        // Only a run that writes creates an InPlace. A dry run in place makes only the kept-name
        // check below.
        if (m_request.inPlace && !m_request.dryRun) {
            inPlace.emplace(m_request.accessFile);
            if (const Result<void> ready = inPlace->prepare(); !ready)
                return refuse(ready.failure().why());
        } else if (m_request.inPlace) {
            const fs::path kept = m_request.accessFile.parent_path() / std::string(kAccessKeptName);
            std::error_code ec;
            // Here only the same file, a hard link, is accepted; prepare also accepts a copy with
            // the same bytes.
            if (fs::exists(kept, ec) && !sameFile(kept, m_request.accessFile))
                return refuse("O arquivo " + quoted(kept) + " já existe; ele guardaria o original do Access.");
        }

        // Which objects come over.
        std::vector<std::string> tables;
        // Linked tables and saved queries are noted as skipped and listed after the copied tables.
        for (const access::ObjectInfo& object : file.objects()) {
            if (object.kind == access::ObjectKind::Table) {
                tables.push_back(object.name);
                continue;
            }
            TableSummary skipped;
            skipped.name = object.name;
            skipped.status = TableSummary::Status::Skipped;
            skipped.notes.push_back(object.kind == access::ObjectKind::LinkedTable
                                        ? "tabela vinculada: os dados estão em outro arquivo"
                                        : "consulta salva: não é uma tabela");
            m_skipped.push_back(std::move(skipped));
        }

        // The target. A file made here goes again unless the run commits.
        struct MadeFile {
            fs::path path;
            bool keep = false;
            // Removes a target file created by this run unless the commit set keep. This covers
            // every early return and any exception.
            ~MadeFile()
            {
                std::error_code ec;
                if (!path.empty() && !keep)
                    fs::remove(path, ec);
            }
        } made;
        // Only a file that does not exist yet is recorded, so an existing target is never removed.
        if (!m_request.inPlace && m_request.target.hasFile() && !m_request.dryRun) {
            std::error_code ec;
            if (!fs::exists(m_request.target.path(), ec))
                made.path = m_request.target.path();
        }
        dao::Database db;
        // In place, the new database is created at the temporary path. A dry run in place leaves
        // db closed, so the Access tables are only read.
        if (inPlace) {
            db = dao::Database::create(inPlace->temp());
        } else if (!m_request.inPlace) {
            db = openTarget();
        }
        // Names are checked before anything is written. With no open database the Access names are
        // compared as they are.
        if (const Result<void> names = checkNames(db, tables); !names)
            return refuse(names.failure().why());
        std::vector<std::string> replace;
        if (db.isOpen()) {
            for (const std::string& name : tables) {
                if (!db.hasTable(name))
                    continue;
                // An existing empty table is dropped and recreated by copyTable. A table with rows
                // refuses the whole run before anything is written.
                const std::int64_t rows = db.rowCount(name);
                if (rows > 0)
                    return refuse("A tabela \"" + name + "\" já existe em " + db.location().display() + " com "
                                  + plural(rows, "registro", "registros")
                                  + "; a conversão não a substitui. Nada foi gravado.");
                replace.push_back(name);
            }
        }

        // The kept name is made only after every refusal, so a refused run never creates it.
        if (inPlace && !m_request.dryRun)
            if (const Result<void> kept = inPlace->keepOriginal(); !kept)
                return refuse(kept.failure().why());

        std::optional<dao::Transaction> transaction;
        // All tables share one transaction; a dry run opens none.
        if (db.isOpen() && !m_request.dryRun)
            transaction.emplace(db.beginTransaction());
        for (const std::string& name : tables) {
            const bool exists = std::find(replace.begin(), replace.end(), name) != replace.end();
            // An exception from copyTable unwinds through inPlace, whose destructor calls abandon,
            // and through made, which removes a target file created here.
            m_result.tables.push_back(copyTable(file, name, db, exists));
        }
        for (TableSummary& skipped : m_skipped)
            m_result.tables.push_back(std::move(skipped));

        // Copied and Skipped count as whole; Failed or CopiedWithErrors makes the run not whole.
        const bool whole = std::all_of(m_result.tables.begin(), m_result.tables.end(), [](const TableSummary& t) {
            return t.status == TableSummary::Status::Copied || t.status == TableSummary::Status::Skipped;
        });
        // Rows the file declares but could not give are lost data: nothing
        // is kept then. A column or index left out is named and the rest kept.
        if (m_lostRows) {
            if (transaction)
                transaction->rollback();
            m_result.outcome = MigrationResult::Outcome::FinishedWithErrors;
            m_result.message = m_request.dryRun
                                   ? "Simulação: registros do arquivo do Access não puderam ser lidos (veja as tabelas"
                                     " indicadas); nada foi gravado."
                                   : "Registros do arquivo do Access não puderam ser lidos (veja as tabelas indicadas):"
                                     " a conversão foi desfeita, nada foi gravado e o arquivo do Access ficou como"
                                     " estava.";
            return;
        }
        // With a separate target, a run that is not whole is still committed, and its errors are
        // reported in the tables.
        if (transaction) {
            transaction->commit();
            m_result.written = true;
            made.keep = true;
        }
        if (inPlace) {
            // The database is closed before its file is flushed and renamed.
            db.close();
            // In place, any table error discards the new file even though its transaction
            // committed, so the Access file stays as it was.
            if (!whole) {
                inPlace->abandon();
                m_result.written = false;
                m_result.outcome = MigrationResult::Outcome::FinishedWithErrors;
                m_result.message = "A conversão encontrou erros; o arquivo do Access ficou como estava em "
                                   + quoted(m_request.accessFile) + " e nada foi gravado.";
                return;
            }
            // On failure the original still holds its name; abandon removes the temporary file and
            // any kept name made here.
            if (const Result<void> replaced = inPlace->replaceOriginal(); !replaced) {
                inPlace->abandon();
                m_result.written = false;
                m_result.outcome = MigrationResult::Outcome::FinishedWithErrors;
                m_result.message = replaced.failure().why() + " O arquivo do Access ficou como estava.";
                return;
            }
            // kept is set only after a successful rename, so closing mentions it only then.
            m_result.kept = inPlace->kept();
        }
        m_result.outcome = whole ? MigrationResult::Outcome::Succeeded : MigrationResult::Outcome::FinishedWithErrors;
        m_result.message = closing(whole);
    }

private:
    void refuse(const std::string& message)
    {
        m_result.outcome = MigrationResult::Outcome::Refused;
        m_result.message = message;
    }

    // A missing target file is created, except in a dry run, which gets a closed Database so
    // nothing is made. An existing target opens read-only in a dry run.
    dao::Database openTarget()
    {
        const dao::Location& target = m_request.target;
        std::error_code ec;
        if (target.hasFile() && !fs::exists(target.path(), ec)) {
            if (m_request.dryRun)
                return {};
            return dao::Database::create(target);
        }
        return dao::Database::open(target, dao::OpenOptions{.readOnly = m_request.dryRun});
    }

    // Names are compared as the database would store them, lowered in ASCII, so "Clientes" and
    // "clientes" clash. The first clash refuses the run.
    Result<void> checkNames(const dao::Database& db, const std::vector<std::string>& tables) const
    {
        std::map<std::string, std::string> seen;
        for (const std::string& name : tables) {
            const std::string key = lowerAscii(db.isOpen() ? db.storedName(name) : name);
            auto [it, fresh] = seen.emplace(key, name);
            if (!fresh)
                return Failure("As tabelas \"" + it->second + "\" e \"" + name
                                   + "\" teriam o mesmo nome no banco de dados; renomeie uma delas no Access. Nada foi"
                                     " gravado.",
                               name);
        }
        return {};
    }

    // Builds a plan for each column, then reads the rows: once to find NUL in text where the
    // database cannot store it, then again to write them. It returns the table's summary, and a
    // lost row also sets m_lostRows for run.
    TableSummary copyTable(const access::AccessFile& file, const std::string& name, dao::Database& db, bool replace)
    {
        TableSummary summary;
        summary.name = name;
        summary.target = db.isOpen() ? db.storedName(name) : name;
        m_reporter.listStarted(name);
        access::TableReader reader = file.table(name);

        std::vector<ColumnPlan> plan;
        for (const access::ColumnInfo& column : reader.columns()) {
            ColumnPlan c;
            c.source = column;
            c.copied = column.readable;
            // Precision and scale come from the Access column; only the type is mapped.
            c.target = {column.name, fieldTypeFor(column), column.precision, column.scale};
            if (!c.copied)
                summary.notes.push_back("coluna \"" + column.name + "\" não copiada: o tipo "
                                        + std::string(access::typeName(column.type)) + " não pode ser lido exatamente");
            plan.push_back(std::move(c));
        }
        // Columns are compared by their stored, ASCII-lowered names. A clash fails the table
        // before anything is created for it.
        std::set<std::string> columnNames;
        for (const ColumnPlan& c : plan)
            if (c.copied
                && !columnNames.insert(lowerAscii(db.isOpen() ? db.storedName(c.source.name) : c.source.name)).second)
                return failed(summary, "duas colunas teriam o nome \"" + c.source.name + "\"");

        std::vector<access::Value> row;
        // A server's text cannot hold NUL: a text column that holds one is
        // found first and kept as bytes there.
        if (db.isOpen() && !db.textHoldsNul()) {
            bool anyText = false;
            for (const ColumnPlan& c : plan)
                anyText = anyText || c.target.type == dao::dbText || c.target.type == dao::dbMemo;
            if (anyText) {
                // check() in this first pass lets a cancel stop even the scan for NUL.
                while (reader.next(row)) {
                    check();
                    for (std::size_t i = 0; i < plan.size(); ++i)
                        if (holdsNul(row[i]) && !plan[i].asBlob) {
                            plan[i].asBlob = true;
                            plan[i].target.type = dao::dbLongBinary;
                            summary.notes.push_back("coluna \"" + plan[i].source.name
                                                    + "\" guardada como binário: contém caracteres NUL");
                        }
                }
                // rewind restarts the reader so the writing pass sees every row again.
                reader.rewind();
            }
        }

        std::vector<dao::ColumnSpec> specs;
        for (const ColumnPlan& c : plan)
            if (c.copied)
                specs.push_back(c.target);
        summary.columns = static_cast<std::int64_t>(specs.size());

        // out stays empty in a dry run or without an open database. Rows are then only counted,
        // and inexact date-times only noted.
        std::optional<dao::RowWriter> out;
        if (db.isOpen() && !m_request.dryRun) {
            if (replace)
                db.dropTable(name);
            db.createTable(name, specs);
            out.emplace(db.appendRows(name));
        }
        std::int64_t rows = 0;
        while (reader.next(row)) {
            check();
            for (std::size_t i = 0; i < plan.size(); ++i) {
                if (!plan[i].copied)
                    continue;
                if (out)
                    writeValue(*out, plan[i], row[i], plan[i].inexact);
                else if (const auto* d = std::get_if<access::DateTime>(&row[i]); d && !d->exact)
                    plan[i].inexact = true;
            }
            if (out)
                out->endRow();
            ++rows;
            m_reporter.progress(rows);
        }
        if (out)
            out->finish();
        summary.rows = rows;
        for (const ColumnPlan& c : plan)
            if (c.inexact)
                summary.notes.push_back("coluna \"" + c.source.name
                                        + "\": frações de segundo arredondadas ao segundo mais próximo");

        bool whole = std::all_of(plan.begin(), plan.end(), [](const ColumnPlan& c) { return c.copied; });
        // A difference between rows read and rows declared is treated as lost data: m_lostRows
        // makes run roll back everything.
        if (rows != reader.declaredRows()) {
            summary.notes.push_back("o Access declara " + plural(reader.declaredRows(), "registro", "registros")
                                    + ", foram lidos " + std::to_string(rows) + " (arquivo danificado?)");
            whole = false;
            m_lostRows = true;
        }
        if (out) {
            // Compares the database's own count after finish with the rows sent.
            const std::int64_t stored = db.rowCount(name);
            if (stored != rows) {
                summary.notes.push_back("gravados " + std::to_string(stored) + " de " + std::to_string(rows)
                                        + " registros");
                whole = false;
                m_lostRows = true;
            }
            // Indexes are created only when rows were written; the && keeps an earlier false.
            whole = copyIndexes(reader, plan, db, name, summary) && whole;
        } else {
            // A dry run only counts the unique indexes that would be made.
            for (const access::IndexInfo& index : reader.indexes())
                if (index.unique)
                    ++summary.indexes;
        }
        summary.status = whole ? TableSummary::Status::Copied : TableSummary::Status::CopiedWithErrors;
        return summary;
    }

    // Only unique indexes are made, each appended inside its own transaction. A dao::Error from
    // one is noted in the summary and the loop goes on.
    bool copyIndexes(const access::TableReader& reader, const std::vector<ColumnPlan>& plan, dao::Database& db,
                     const std::string& table, TableSummary& summary)
    {
        bool whole = true;
        for (const access::IndexInfo& source : reader.indexes()) {
            if (!source.unique)
                continue;
            dao::Index index;
            // Index names are shared by the whole database: a second
            // "PrimaryKey" takes its table's name in front.
            std::string name = source.name;
            // m_indexNames spans every table of the run. A second "PrimaryKey" on table "Pedidos"
            // becomes "Pedidos_PrimaryKey".
            if (!m_indexNames.insert(lowerAscii(db.storedName(name))).second) {
                name = table + "_" + source.name;
                m_indexNames.insert(lowerAscii(db.storedName(name)));
            }
            index.name = name;
            index.unique = true;
            index.primary = source.primary;
            // Access compares text without regard to case; so does the
            // index, when all its fields are text.
            bool allText = true;
            bool available = true;
            for (const std::string& field : source.columns) {
                auto it =
                    std::find_if(plan.begin(), plan.end(), [&](const ColumnPlan& c) { return c.source.name == field; });
                // A field missing from the plan, not copied, or stored as a blob makes the index
                // unavailable.
                available = available && it != plan.end() && it->copied && !it->asBlob;
                allText =
                    allText && it != plan.end() && (it->target.type == dao::dbText || it->target.type == dao::dbMemo);
                index.fields.push_back(field);
            }
            if (!available) {
                summary.notes.push_back("índice \"" + source.name + "\" não criado: um campo seu não foi copiado");
                whole = false;
                continue;
            }
            index.ignoreCase = allText;
            try {
                dao::Transaction step = db.beginTransaction();
                db.tableDef(table).appendIndex(index);
                step.commit();
                ++summary.indexes;
            } catch (const dao::Error& error) {
                summary.notes.push_back("índice único \"" + source.name + "\" não criado: " + error.what());
                whole = false;
            }
        }
        return whole;
    }

    // Returns a copy of the summary after marking it Failed.
    TableSummary failed(TableSummary& summary, const std::string& why)
    {
        summary.status = TableSummary::Status::Failed;
        summary.notes.push_back(why);
        return summary;
    }

    // The throw unwinds out of run into migrateAccess, which reports the run as Cancelled.
    void check() const
    {
        if (cancelled(m_request))
            throw Cancelled{};
    }

    // Counts every table that was not skipped, including those with errors.
    std::string closing(bool whole) const
    {
        std::int64_t copied = 0;
        for (const TableSummary& t : m_result.tables)
            if (t.status != TableSummary::Status::Skipped)
                ++copied;
        std::string text;
        if (m_request.dryRun && whole)
            text = "Simulação: " + plural(copied, "tabela seria convertida", "tabelas seriam convertidas")
                   + "; nada foi gravado.";
        else if (m_request.dryRun)
            text = "Simulação: a conversão teria erros nas tabelas indicadas; nada foi gravado.";
        else if (whole)
            text = "Conversão concluída: " + plural(copied, "tabela convertida", "tabelas convertidas") + ".";
        else
            text = "Conversão gravada com erros: o que não pôde ser convertido está indicado nas tabelas.";
        if (m_result.kept)
            text += " O original do Access foi guardado como " + quoted(*m_result.kept) + ".";
        return text;
    }

    // The references point into migrateAccess's arguments and result, which outlive the Migration
    // built there.
    const MigrationRequest& m_request;
    ImportReporter& m_reporter;
    MigrationResult& m_result;
    // Skipped objects are held apart until the copied tables have been added, then appended after
    // them.
    std::vector<TableSummary> m_skipped;
    std::set<std::string> m_indexNames;
    // Set by copyTable when rows were declared but not read, or not all stored; run then keeps
    // nothing.
    bool m_lostRows = false;
};

} // namespace

// Gives e.g. "\"Clientes\" (clientes): 12 registros, 3 colunas; note". The stored name appears
// only when it differs.
std::string TableSummary::line() const
{
    std::string text = "\"" + name + "\"";
    if (!target.empty() && target != name)
        text += " (" + target + ")";
    text += ": ";
    switch (status) {
    case Status::Skipped: text += "ignorada"; break;
    case Status::Failed: text += "não convertida"; break;
    case Status::Copied:
    case Status::CopiedWithErrors:
        text += plural(rows, "registro", "registros") + ", " + plural(columns, "coluna", "colunas");
        // The index count appears only when it is not zero.
        if (indexes)
            text += ", " + plural(indexes, "índice único", "índices únicos");
        break;
    }
    for (const std::string& note : notes)
        text += "; " + note;
    return text;
}

std::string accessFileMessage(const fs::path& path)
{
    return "O arquivo " + quoted(path)
           + " é um banco de dados do Access, não um banco de dados deste programa. Para convertê-lo, execute"
             " \"brimora migrate\" (ou abra o programa e aceite a conversão); o original é guardado como \""
           + std::string(kAccessKeptName) + "\" na mesma pasta. Nada foi alterado.";
}

// On AccessError the table list is cleared. A damaged file gives FinishedWithErrors, and any other
// kind of Access error gives Refused. Exceptions of other types are not caught here.
MigrationResult migrateAccess(const MigrationRequest& request, ImportReporter& reporter)
{
    MigrationResult result;
    result.dryRun = request.dryRun;
    try {
        Migration(request, reporter, result).run();
    } catch (const access::AccessError& error) {
        result.tables.clear();
        result.written = false;
        result.outcome = error.kind() == access::AccessError::Kind::Damaged
                             ? MigrationResult::Outcome::FinishedWithErrors
                             : MigrationResult::Outcome::Refused;
        result.message = std::string(error.what()) + " Nada foi gravado.";
    } catch (const dao::Error& error) {
        // The table summaries gathered so far are kept for a database error.
        result.written = false;
        result.outcome = MigrationResult::Outcome::FinishedWithErrors;
        result.message = "A conversão falhou e nada foi gravado: " + std::string(error.what());
    } catch (const Cancelled&) {
        result.written = false;
        result.outcome = MigrationResult::Outcome::Cancelled;
        result.message = "Conversão cancelada: nada foi gravado e o arquivo do Access ficou como estava.";
    }
    reporter.runFinished();
    return result;
}

} // namespace brimora::converter
