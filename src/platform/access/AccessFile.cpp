/*
 * Reads Access database files through libmdb. open() checks the file, its header and its size
 * before libmdb opens it and reads the catalog. table() builds a TableReader with column and index
 * descriptions, and next() yields each row as converted Values. One Handle, shared by the
 * AccessFile and every TableReader made from it, keeps the libmdb handle open while any of them
 * lives. Values come from the stored bytes, with text decoded by the file's format and long values
 * gathered across pages. Each failure raised here is an AccessError whose kind separates missing,
 * unreadable, non-Access, protected and damaged files.
 */
#include "platform/access/AccessFile.h"

#include <mdbtools.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>

namespace brimora::access {

namespace fs = std::filesystem;

namespace {

// Offsets libmdb reports are masked to these low bits before being used as positions in a page.
constexpr int kOffsetMask = 0x1fff;
// Flag bits of a long value's first word; the bits under kLvalLengthMask hold its length in bytes.
constexpr std::uint32_t kLvalInline = 0x80000000u;
constexpr std::uint32_t kLvalSinglePage = 0x40000000u;
constexpr std::uint32_t kLvalLengthMask = 0x3fffffffu;
// Compared with libmdb's index_type: primary keys are marked primary and unique, and foreign-key
// indexes are left out by table().
constexpr int kPrimaryKeyIndex = 1;
constexpr int kForeignKeyIndex = 2;

std::string quoted(const fs::path& path)
{
    return "\"" + path.string() + "\"";
}

std::uint32_t le32(const unsigned char* p)
{
    // Little-endian, whatever the host's byte order.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
           | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool knownType(int type)
{
    // Complex is unreadable, and so is any number outside the enum, so convert() gives Null for
    // such columns.
    switch (static_cast<ColumnType>(type)) {
    case ColumnType::Boolean:
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long:
    case ColumnType::Currency:
    case ColumnType::Single:
    case ColumnType::Double:
    case ColumnType::DateTime:
    case ColumnType::Binary:
    case ColumnType::Text:
    case ColumnType::Ole:
    case ColumnType::Memo:
    case ColumnType::Guid:
    case ColumnType::Numeric: return true;
    case ColumnType::Complex: return false;
    }
    return false;
}

} // namespace

// Owns the libmdb handle and closes it once the last AccessFile or TableReader holding it is gone.
struct AccessFile::Handle {
    MdbHandle* mdb = nullptr;
    fs::path path;
    Header header;
    ReadOptions options;
    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

// One open table: its definition, freed with the State, the column and index descriptions, a field
// array sized for the most columns libmdb handles, and a buffer reused by longBytes.
struct TableReader::State {
    std::shared_ptr<AccessFile::Handle> file;
    MdbTableDef* table = nullptr;
    std::string name;
    std::vector<ColumnInfo> columns;
    std::vector<IndexInfo> indexes;
    std::array<MdbField, MDB_MAX_COLS> fields{};
    std::string lval;

    ~State()
    {
        if (table)
            mdb_free_tabledef(table);
    }

    // Every fault found in a table's data ends here, so messages name both the file and the table.
    [[noreturn]] void damaged(const std::string& what) const
    {
        throw AccessError(AccessError::Kind::Damaged, "O arquivo do Access " + quoted(file->path) + " está danificado: "
                                                          + what + " (tabela \"" + name + "\").");
    }

    // A memo's or OLE object's bytes: in the row itself, on one page of
    // their own, or along a chain of pages.
    const std::string& longBytes(const MdbField& field, const ColumnInfo& column)
    {
        // The returned reference points into this buffer and holds only until the next long value
        // is read.
        lval.clear();
        // A value shorter than the header cannot hold the length word and the link.
        if (field.siz < MDB_MEMO_OVERHEAD)
            damaged("valor longo sem cabeçalho na coluna \"" + column.name + "\"");
        const auto* head = static_cast<const unsigned char*>(field.value);
        const std::uint32_t word = le32(head);
        const std::size_t total = word & kLvalLengthMask;
        MdbHandle* mdb = file->mdb;
        // An inline value's bytes follow the header in the row itself.
        if (word & kLvalInline) {
            lval.assign(reinterpret_cast<const char*>(head) + MDB_MEMO_OVERHEAD,
                        static_cast<std::size_t>(field.siz) - MDB_MEMO_OVERHEAD);
            return lval;
        }
        // Otherwise the second word is the page and row of the first piece.
        std::uint32_t pageRow = le32(head + 4);
        const bool single = (word & kLvalSinglePage) != 0;
        // A multi-page value with any other bit of the top byte set is of a form this reader does
        // not follow.
        if (!single && (word & 0xff000000u) != 0)
            damaged("valor longo de forma desconhecida na coluna \"" + column.name + "\"");
        // A chain longer than the pages a value of this length needs is a loop.
        const std::size_t maxPages = total / 16 + 2;
        for (std::size_t pages = 0; pageRow != 0 && pages < maxPages; ++pages) {
            void* buffer = nullptr;
            int offset = 0;
            std::size_t length = 0;
            if (mdb_find_pg_row(mdb, static_cast<int>(pageRow), &buffer, &offset, &length) != 0)
                damaged("página de valor longo ilegível na coluna \"" + column.name + "\"");
            const auto* row = static_cast<const unsigned char*>(buffer) + (offset & kOffsetMask);
            // The piece must end within the page it was read from.
            if ((offset & kOffsetMask) + length > static_cast<std::size_t>(file->header.pageSize))
                damaged("valor longo fora da página na coluna \"" + column.name + "\"");
            // A single-page value is the whole row piece, and it is then checked against and cut
            // to the stated length below.
            if (single) {
                lval.assign(reinterpret_cast<const char*>(row), length);
                break;
            }
            if (length < 4)
                damaged("página de valor longo curta na coluna \"" + column.name + "\"");
            // Each piece of a chain starts with the page and row of the next piece, and the rest
            // is data.
            pageRow = le32(row);
            lval.append(reinterpret_cast<const char*>(row) + 4, length - 4);
            if (lval.size() >= total)
                break;
        }
        // A chain that ends, or uses up its allowed pages, short of the stated length is damaged.
        // A longer one is cut to that length.
        if (lval.size() < total)
            damaged("valor longo incompleto na coluna \"" + column.name + "\"");
        lval.resize(total);
        return lval;
    }

    std::string text(Bytes bytes) const
    {
        // Jet 3 text is bytes in the configured code page, and later formats go through
        // unicodeText.
        if (file->header.format == Format::Jet3)
            return codePageText(bytes, file->options.codePage);
        return unicodeText(bytes);
    }

    Value convert(const MdbField& field, const ColumnInfo& column)
    {
        // A Boolean lives in the null bitmap, where present means true, so it never reads as Null.
        if (column.type == ColumnType::Boolean)
            return !field.is_null;
        // Types knownType rejects are read as Null rather than failing the row.
        if (field.is_null || !column.readable)
            return Null{};
        const Bytes bytes(static_cast<const unsigned char*>(field.value), static_cast<std::size_t>(field.siz));
        try {
            switch (column.type) {
            case ColumnType::Boolean: break;
            case ColumnType::Byte: return byteValue(bytes);
            case ColumnType::Integer: return integerValue(bytes);
            case ColumnType::Long: return longValue(bytes);
            case ColumnType::Currency: return currencyValue(bytes);
            case ColumnType::Single: return singleValue(bytes);
            case ColumnType::Double: return doubleValue(bytes);
            case ColumnType::DateTime: return dateTimeValue(bytes);
            case ColumnType::Binary:
                return Blob{std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())};
            case ColumnType::Text: return text(bytes);
            case ColumnType::Guid: return guidValue(bytes);
            case ColumnType::Numeric: return decimalValue(bytes, column.scale);
            case ColumnType::Ole: return Blob{longBytes(field, column)};
            case ColumnType::Memo: {
                const std::string& raw = longBytes(field, column);
                return text(Bytes(reinterpret_cast<const unsigned char*>(raw.data()), raw.size()));
            }
            case ColumnType::Complex: break;
            }
        } catch (const std::invalid_argument& bad) {
            damaged("valor ilegível na coluna \"" + column.name + "\" (" + bad.what() + ")");
        }
        return Null{};
    }
};

// ---- AccessFile

AccessFile::AccessFile(std::shared_ptr<Handle> handle) : m_handle(std::move(handle)) {}
AccessFile::AccessFile(AccessFile&&) noexcept = default;
AccessFile& AccessFile::operator=(AccessFile&&) noexcept = default;
AccessFile::~AccessFile() = default;

AccessFile AccessFile::open(const fs::path& path, ReadOptions options)
{
    std::error_code ec;
    // The checks run cheapest first: a regular file, one that opens for reading, an Access header,
    // no password, no encryption, then a size of whole pages.
    if (!fs::is_regular_file(path, ec))
        throw AccessError(AccessError::Kind::Io, "O arquivo " + quoted(path) + " não foi encontrado.");
    {
        std::ifstream probe(path, std::ios::binary);
        if (!probe)
            throw AccessError(AccessError::Kind::Io,
                              "O arquivo " + quoted(path) + " não pode ser lido: " + std::strerror(errno) + ".");
    }
    const std::optional<Header> header = readHeader(path);
    if (!header)
        throw AccessError(AccessError::Kind::NotAccess,
                          "O arquivo " + quoted(path) + " não é um banco de dados do Access.");
    if (header->password)
        throw AccessError(AccessError::Kind::Protected,
                          "O banco de dados do Access " + quoted(path)
                              + " está protegido por senha. Retire a senha no Access (Ferramentas > Segurança) e"
                                " tente de novo; o arquivo não foi alterado.");
    if (header->encrypted)
        throw AccessError(AccessError::Kind::Protected,
                          "O banco de dados do Access " + quoted(path)
                              + " está criptografado. Descriptografe-o no Access e tente de novo; o arquivo não foi"
                                " alterado.");
    const auto size = fs::file_size(path, ec);
    // With 4096-byte pages, a 10000-byte file is rejected, and so is an empty one.
    if (ec || size == 0 || size % static_cast<std::uintmax_t>(header->pageSize) != 0)
        throw AccessError(AccessError::Kind::Damaged, "O arquivo do Access " + quoted(path)
                                                          + " está incompleto ou danificado (" + std::to_string(size)
                                                          + " bytes não formam páginas inteiras de "
                                                          + std::to_string(header->pageSize) + " bytes).");

    auto handle = std::make_shared<Handle>();
    handle->path = path;
    handle->header = *header;
    handle->options = options;
    // The variable is process-wide, so setting it and opening under one static mutex keeps two Jet
    // 3 opens with different code pages from mixing. A code page of 1252 sets "CP1252".
    if (header->format == Format::Jet3) {
        // libmdb converts a Jet 3 file's names with the code page this
        // variable names; our own values convert with the same one.
        static std::mutex environment;
        std::lock_guard lock(environment);
        const std::string name = "CP" + std::to_string(options.codePage);
        ::setenv("MDB_JET3_CHARSET", name.c_str(), 1);
        handle->mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    } else {
        handle->mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    }
    if (!handle->mdb)
        throw AccessError(AccessError::Kind::Damaged,
                          "O arquivo do Access " + quoted(path)
                              + " não pôde ser lido (danificado ou de formato não suportado).");
    // A catalog that reads but lists nothing is treated as damage too.
    if (!mdb_read_catalog(handle->mdb, MDB_ANY) || handle->mdb->num_catalog == 0)
        throw AccessError(AccessError::Kind::Damaged, "O catálogo do arquivo do Access " + quoted(path)
                                                          + " não pôde ser lido (arquivo danificado).");
    return AccessFile(std::move(handle));
}

const Header& AccessFile::header() const
{
    return m_handle->header;
}

const fs::path& AccessFile::path() const
{
    return m_handle->path;
}

std::vector<ObjectInfo> AccessFile::objects() const
{
    std::vector<ObjectInfo> out;
    GPtrArray* catalog = m_handle->mdb->catalog;
    // Only user tables, linked tables and queries not starting with "~" are listed, and every
    // other object type is skipped.
    for (guint i = 0; catalog && i < catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        switch (entry->object_type) {
        case MDB_TABLE:
            if (mdb_is_user_table(entry))
                out.push_back({entry->object_name, ObjectKind::Table});
            break;
        case MDB_LINKED_TABLE: out.push_back({entry->object_name, ObjectKind::LinkedTable}); break;
        case MDB_QUERY:
            // Queries Access keeps for its forms and lists start with "~sq_".
            if (std::strncmp(entry->object_name, "~", 1) != 0)
                out.push_back({entry->object_name, ObjectKind::Query});
            break;
        default: break;
        }
    }
    return out;
}

TableReader AccessFile::table(const std::string& name) const
{
    MdbCatalogEntry* entry = nullptr;
    GPtrArray* catalog = m_handle->mdb->catalog;
    // The whole catalog is scanned, so if a table name appears twice the last entry is used.
    for (guint i = 0; catalog && i < catalog->len; ++i) {
        auto* candidate = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        if (candidate->object_type == MDB_TABLE && name == candidate->object_name)
            entry = candidate;
    }
    if (!entry)
        throw AccessError(AccessError::Kind::Damaged,
                          "A tabela \"" + name + "\" não existe no arquivo do Access " + quoted(m_handle->path) + ".");
    auto state = std::make_unique<TableReader::State>();
    state->file = m_handle;
    state->name = name;
    state->table = mdb_read_table(entry);
    if (!state->table || !mdb_read_columns(state->table))
        state->damaged("definição da tabela ilegível");
    // fields holds MDB_MAX_COLS entries, so a wider table could not be cracked into it.
    if (state->table->num_cols > MDB_MAX_COLS)
        state->damaged("colunas demais");
    for (guint i = 0; i < state->table->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(state->table->columns, i));
        ColumnInfo info;
        info.name = col->name;
        info.type = static_cast<ColumnType>(col->col_type);
        // Each column is listed even when unreadable, so positions in a row match column numbers.
        info.readable = knownType(col->col_type);
        info.size = col->col_size;
        info.precision = col->col_prec;
        info.scale = col->col_scale;
        state->columns.push_back(std::move(info));
    }
    // libmdb fills the table's own list; what the call returns is not it.
    mdb_read_indices(state->table);
    if (GPtrArray* indices = state->table->indices) {
        for (guint i = 0; i < indices->len; ++i) {
            auto* index = static_cast<MdbIndex*>(g_ptr_array_index(indices, i));
            // Foreign-key indexes and indexes with no keys are left out.
            if (index->index_type == kForeignKeyIndex || index->num_keys == 0)
                continue;
            IndexInfo info;
            info.name = index->name;
            info.primary = index->index_type == kPrimaryKeyIndex;
            info.unique = info.primary || (index->flags & MDB_IDX_UNIQUE) != 0;
            bool whole = true;
            for (unsigned k = 0; k < index->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
                // key_col_num counts from 1. An index naming a column outside the table is dropped
                // whole, not listed with fewer columns.
                const int column = index->key_col_num[k] - 1;
                if (column < 0 || static_cast<std::size_t>(column) >= state->columns.size()) {
                    whole = false;
                    break;
                }
                info.columns.push_back(state->columns[static_cast<std::size_t>(column)].name);
            }
            if (whole)
                state->indexes.push_back(std::move(info));
        }
    }
    // Rewound so the first next() returns the first row.
    mdb_rewind_table(state->table);
    return TableReader(std::move(state));
}

// ---- TableReader

TableReader::TableReader(std::unique_ptr<State> state) : m_state(std::move(state)) {}
TableReader::TableReader(TableReader&&) noexcept = default;
TableReader& TableReader::operator=(TableReader&&) noexcept = default;
TableReader::~TableReader() = default;

const std::string& TableReader::name() const
{
    return m_state->name;
}

const std::vector<ColumnInfo>& TableReader::columns() const
{
    return m_state->columns;
}

const std::vector<IndexInfo>& TableReader::indexes() const
{
    return m_state->indexes;
}

std::int64_t TableReader::declaredRows() const
{
    // Read from the table definition, without reading any rows.
    return m_state->table->num_rows;
}

void TableReader::rewind()
{
    // Lets next() start again from the first row.
    mdb_rewind_table(m_state->table);
}

bool TableReader::next(std::vector<Value>& row)
{
    State& s = *m_state;
    if (!mdb_fetch_row(s.table))
        return false;
    // libmdb leaves the row's page in pg_buf and its number one behind
    // cur_row; the row is taken apart again here to get at the stored bytes
    // instead of libmdb's text.
    MdbHandle* mdb = s.file->mdb;
    int start = 0;
    std::size_t length = 0;
    if (mdb_find_row(mdb, static_cast<int>(s.table->cur_row) - 1, &start, &length) != 0)
        s.damaged("registro ilegível");
    // Fewer cracked fields than columns means a broken row.
    const int count = mdb_crack_row(s.table, start & kOffsetMask, length, s.fields.data());
    if (count < 0 || static_cast<std::size_t>(count) < s.columns.size())
        s.damaged("registro ilegível");
    // Every slot starts as Null before the fields fill it.
    row.assign(s.columns.size(), Null{});
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        const MdbField& field = s.fields[i];
        // Each cracked field carries its own column number and lands at that position, not at its
        // place in the array.
        const auto column = static_cast<std::size_t>(field.colnum);
        if (column >= s.columns.size())
            s.damaged("registro ilegível");
        row[column] = s.convert(field, s.columns[column]);
    }
    return true;
}

} // namespace brimora::access
