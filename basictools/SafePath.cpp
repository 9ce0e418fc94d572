/*
 * Checks that paths stay below a chosen root, replaces files as a whole and compares them.
 * IsSafePathComponent and IsLexicallyInside judge the text alone, whereas ResolveUnder asks the
 * file system where links lead. WriteFileReplacing locks a temporary file, fills it and renames it
 * over the target, in that order. Failures come back as false or nullopt, and the writer adds a
 * reason in its error argument.
 */
#include "SafePath.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace Quarvin {

bool IsSafePathComponent(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // A '/' would make this more than one component, and a NUL would end the name early in a
    // system call that takes a C string.
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool IsLexicallyInside(const std::filesystem::path& root, const std::filesystem::path& path)
{
    // Only path is normalized here, so root must arrive in normal form. Against "/r", "/r/a/../b"
    // gives "b" and passes, "/r/../x" gives "../x" and fails, and "/r" itself gives "." and fails.
    const std::filesystem::path relative = path.lexically_normal().lexically_relative(root);
    if (relative.empty() || relative.is_absolute())
        return false;
    const auto first = *relative.begin();
    return first != ".." && first != ".";
}

namespace {

bool HasNul(const std::filesystem::path& path)
{
    return path.native().find('\0') != std::string::npos;
}

// True when every component of prefix starts path (trailing empty components ignored).
bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& prefix)
{
    // Compares whole components, because a plain text prefix test would take "/a/bc" to be within
    // "/a/b".
    auto pathIt = path.begin();
    for (auto prefixIt = prefix.begin(); prefixIt != prefix.end(); ++prefixIt)
    {
        if (prefixIt->empty())
            continue; // "/a/b/" ends with an empty component
        if (pathIt == path.end() || *pathIt != *prefixIt)
            return false;
        ++pathIt;
    }
    return true;
}

} // namespace

std::optional<std::filesystem::path> ResolveUnder(const std::filesystem::path& root,
                                                  const std::filesystem::path& relative)
{
    // An absolute right-hand side would replace base in the join below instead of extending it, so
    // it is refused before anything is resolved.
    if (root.empty() || relative.has_root_path() || relative.is_absolute() || HasNul(root) || HasNul(relative))
        return std::nullopt;

    std::error_code ec;
    // Links in root are followed as well, so that base and the resolved path have the same form
    // when compared. Root need not exist.
    const std::filesystem::path base = std::filesystem::weakly_canonical(std::filesystem::absolute(root, ec), ec);
    if (ec)
        return std::nullopt;
    if (relative.empty())
        return base;

    // weakly_canonical follows the symlinks of the part that exists and folds ".." lexically in the rest,
    // so a link pointing out of root and a "../" both show up as a result outside base.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(base / relative, ec);
    // With base "/r" and no links involved, "a/../b" becomes "/r/b" and is accepted, while
    // "a/../../x" becomes "/x" and is refused.
    if (ec || !IsWithin(resolved, base))
        return std::nullopt;
    // Links that resolve were followed above; one left on the way is dangling and could
    // still send a later write outside root.
    for (std::filesystem::path step = resolved; step != base && step.has_relative_path(); step = step.parent_path())
    {
        // symlink_status looks at the link itself, not its target. A step that does not exist yet
        // is no link, so paths still to be created pass.
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(step, ec)))
            return std::nullopt;
    }
    return resolved;
}


namespace {

std::string ErrnoText(const std::string& what, const std::string& path)
{
    // Reads errno, so call it straight after the failed call, before another one can change the
    // value.
    return what + " " + path + ": " + std::strerror(errno);
}

// Owns one descriptor and closes it on every way out, which also gives up a lock taken through it.
// Copying is barred because two owners would close the same number twice.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : mFd(fd) {}
    ~FileDescriptor()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return mFd; }
    bool Close()
    {
        const int fd = mFd;
        // Cleared before closing so that the destructor does not close the number again, whatever
        // close returns.
        mFd = -1;
        return ::close(fd) == 0;
    }

private:
    int mFd;
};

bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty())
    {
        // write may take less than it was offered: if 4 of 10 bytes go out, the next pass offers
        // the other 6. A signal that interrupts it before any byte is written only causes another
        // try.
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

bool WriteFileReplacing(const std::string& path, std::string_view text, std::string& error)
{
    struct stat target{};
    // lstat describes a link itself where stat would describe its target. The result is also
    // needed later for the old file's permissions.
    const bool exists = ::lstat(path.c_str(), &target) == 0;
    if (exists && S_ISLNK(target.st_mode))
    {
        error = path + " is a symbolic link: not written";
        return false;
    }
    const std::string temporary = path + ".tmp";
    // A writer before us may have renamed the file we locked away: a few tries at the one the name holds.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        // There is no O_TRUNC because another writer may be filling this very file; it is emptied
        // only once the lock is held. O_NOFOLLOW makes a link at this name fail with ELOOP, which
        // is handled below.
        FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (file.Get() < 0)
        {
            if (errno == ELOOP && ::unlink(temporary.c_str()) == 0)
                continue;
            error = ErrnoText("cannot create", temporary);
            return false;
        }
        int locked = -1;
        do
            locked = ::flock(file.Get(), LOCK_EX);
        while (locked != 0 && errno == EINTR);
        struct stat opened{};
        struct stat named{};
        if (locked != 0 || ::fstat(file.Get(), &opened) != 0)
        {
            error = ErrnoText("cannot lock", temporary);
            return false;
        }
        // While this writer waited for the lock, the previous one may have renamed the file to its
        // final name. The descriptor would then refer to the finished file, and writing would
        // overwrite it in place. Inode and device together show whether the temporary name still
        // means the file that was locked.
        if (::lstat(temporary.c_str(), &named) != 0 || named.st_ino != opened.st_ino || named.st_dev != opened.st_dev)
            continue;
        if (!S_ISREG(opened.st_mode))
        {
            error = temporary + " is not a plain file";
            return false;
        }
        const auto discard = [&temporary] { ::unlink(temporary.c_str()); };
        // The saved file keeps the permissions the user gave the old one.
        if (exists && S_ISREG(target.st_mode))
            static_cast<void>(::fchmod(file.Get(), target.st_mode & 07777));
        if (::ftruncate(file.Get(), 0) != 0 || !WriteAll(file.Get(), text))
        {
            error = ErrnoText("cannot write", temporary);
            discard();
            return false;
        }
        // Renamed while still locked: the next writer finds a fresh temporary file.
        if (::rename(temporary.c_str(), path.c_str()) != 0)
        {
            error = ErrnoText("cannot replace", path);
            discard();
            return false;
        }
        // No discard from here on: the rename has already taken the temporary name away.
        if (!file.Close())
        {
            error = ErrnoText("cannot write", path);
            return false;
        }
        return true;
    }
    error = temporary + " is being replaced by another writer";
    return false;
}

bool SameFileBytes(const std::filesystem::path& a, const std::filesystem::path& b, const std::atomic<bool>* stop)
{
    std::error_code error;
    // Files of different size cannot match, so this settles many cases without reading any
    // content.
    const auto size = std::filesystem::file_size(a, error);
    if (error || std::filesystem::file_size(b, error) != size || error)
        return false;
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    if (!first || !second)
        return false;
    char left[8192];
    char right[8192];
    while (first && second)
    {
        // Looked at once per block of 8192 bytes, which bounds how much is still read after stop
        // is set.
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return false;
        first.read(left, sizeof left);
        second.read(right, sizeof right);
        // The last block is usually short and ends the loop through the stream state, but its
        // bytes are compared first. A file of 10000 bytes is read as 8192 and then 1808.
        if (first.gcount() != second.gcount() ||
            !std::equal(left, left + first.gcount(), right))
            return false;
    }
    // A read error also ends the loop, but without reaching the end of the file, so it does not
    // count as a match.
    return first.eof() && second.eof();
}

} // namespace Quarvin
