/*
 * Carries out the file steps of converting a database in place: the original is kept under a
 * second name, leftovers of an interrupted run are checked, and the finished file is renamed over
 * the original. prepare clears a stale temporary file and vets the kept name. keepOriginal
 * hard-links the original there, or copies it. replaceOriginal gives the new file the original's
 * owner and mode, flushes it and renames it in one step. m_madeKept and m_done, set by those
 * steps, decide what abandon and the destructor undo.
 */
#include "converter/InPlace.h"

#include "converter/Migration.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brimora::converter {

namespace fs = std::filesystem;

// stat follows symlinks. The result is false when either path cannot be stat'ed, so a missing file
// is never the same as anything.
bool sameFile(const fs::path& a, const fs::path& b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

namespace {

std::string quoted(const fs::path& path)
{
    return "\"" + path.string() + "\"";
}

// Sizes are compared first, then 64 KiB chunks. Two empty files compare equal.
bool sameBytes(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec)
        return false;
    std::ifstream ia(a, std::ios::binary);
    std::ifstream ib(b, std::ios::binary);
    std::string ba(1 << 16, '\0');
    std::string bb(1 << 16, '\0');
    while (ia && ib) {
        ia.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        ib.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (ia.gcount() != ib.gcount() || std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(ia.gcount())) != 0)
            return false;
    }
    return true;
}

// Opens the path only to fsync it; callers pass O_DIRECTORY to flush a directory. Returns false
// when the open or the fsync fails, leaving errno from that call.
bool syncPath(const fs::path& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A copy of the original, written under a temporary name and linked into
// place only when whole, so that the kept name never shows half a file.
std::string copyKept(const fs::path& source, const fs::path& kept)
{
    // A partial copy left by an earlier attempt is removed first, since copy_file with default
    // options fails on an existing target. link, unlike rename, fails when the kept name exists,
    // so an existing kept file is never overwritten.
    const fs::path partial = kept.parent_path() / (".Brimora.access.mdb.copia");
    std::error_code ec;
    fs::remove(partial, ec);
    if (!fs::copy_file(source, partial, ec))
        return ec.message();
    if (!syncPath(partial, O_RDONLY)) {
        const std::string why = std::strerror(errno);
        fs::remove(partial, ec);
        return why;
    }
    const int rc = ::link(partial.c_str(), kept.c_str());
    // errno is captured before remove, which may change it.
    const int cause = errno;
    fs::remove(partial, ec);
    // An empty string means success; the caller tests for emptiness.
    return rc == 0 ? std::string() : std::strerror(cause);
}

} // namespace

InPlace::InPlace(const fs::path& original)
    : m_original(original)
    , m_kept(original.parent_path() / std::string(kAccessKeptName))
    , m_temp(original.parent_path() / std::string(kMigrationTempName))
{
}

InPlace::~InPlace()
{
    abandon();
}

Result<void> InPlace::prepare()
{
    std::error_code ec;
    // Only a regular file is removed; a directory or symlink under the temporary name is left
    // alone.
    if (fs::is_regular_file(fs::symlink_status(m_temp, ec)))
        fs::remove(m_temp, ec);
    // symlink_status makes even a dangling symlink at the kept name count as present.
    if (fs::symlink_status(m_kept, ec).type() != fs::file_type::not_found) {
        // Left by a run that was stopped before its rename: the same
        // file, or the same bytes, may be taken again.
        if (fs::is_regular_file(fs::symlink_status(m_kept, ec))
            && (sameFile(m_kept, m_original) || sameBytes(m_kept, m_original)))
            return {};
        return Failure("O arquivo " + quoted(m_kept)
                           + " já existe; ele guardaria o original do Access. Mova-o ou renomeie-o e tente de novo."
                             " Nada foi alterado.",
                       m_kept.string());
    }
    return {};
}

Result<void> InPlace::keepOriginal()
{
    std::error_code ec;
    // When prepare has accepted an existing kept file, nothing is made. m_madeKept stays false, so
    // abandon will not delete that file.
    if (fs::exists(m_kept, ec))
        return {};
    if (::link(m_original.c_str(), m_kept.c_str()) == 0) {
        m_madeKept = true;
        return {};
    }
    const int cause = errno;
    // These errors are reported at once. Any other link error, such as a file system without hard
    // links, falls back to a copy.
    if (cause == EACCES || cause == EROFS || cause == ENOSPC || cause == EDQUOT)
        return Failure("O original não pôde ser guardado como " + quoted(m_kept) + ": " + std::strerror(cause)
                           + ". Nada foi alterado.",
                       m_kept.string());
    // Where the file system has no hard links, a copy.
    const std::string why = copyKept(m_original, m_kept);
    if (!why.empty())
        return Failure("O original não pôde ser guardado como " + quoted(m_kept) + ": " + why + ". Nada foi alterado.",
                       m_kept.string());
    m_madeKept = true;
    return {};
}

Result<void> InPlace::replaceOriginal()
{
    struct stat st {};
    if (::stat(m_original.c_str(), &st) == 0) {
        // Changing the owner normally needs privilege. Failing that, only the group is set. If
        // that fails too, the group bits are cleared, so the original's group rights do not pass
        // to a different group.
        if (::chown(m_temp.c_str(), st.st_uid, st.st_gid) != 0) {
            // Not the owner's to give away: at least the group.
            if (::chown(m_temp.c_str(), static_cast<uid_t>(-1), st.st_gid) != 0)
                st.st_mode &= ~static_cast<mode_t>(S_IRWXG);
        }
        ::chmod(m_temp.c_str(), st.st_mode & 07777);
    }
    // The new file's data is flushed before it takes the original's name.
    if (!syncPath(m_temp, O_RDONLY))
        return Failure("O novo banco de dados não pôde ser gravado no disco: " + std::string(std::strerror(errno)) + ".",
                       m_temp.string());
    // rename replaces the original in one step. The kept link still holds the old bytes.
    if (::rename(m_temp.c_str(), m_original.c_str()) != 0)
        return Failure("O novo banco de dados não pôde tomar o nome " + quoted(m_original) + ": "
                           + std::strerror(errno) + ".",
                       m_original.string());
    // Flushing the directory records the rename itself. Its result is ignored because the rename
    // has already taken effect.
    syncPath(m_original.parent_path(), O_RDONLY | O_DIRECTORY);
    // From here abandon does nothing, so the destructor leaves both the new file and the kept
    // original.
    m_done = true;
    return {};
}

void InPlace::abandon() noexcept
{
    if (m_done)
        return;
    std::error_code ec;
    fs::remove(m_temp, ec);
    if (m_madeKept)
        fs::remove(m_kept, ec);
    // Reset so that a later call, such as the destructor's, does not remove the kept name again.
    m_madeKept = false;
}

} // namespace brimora::converter
