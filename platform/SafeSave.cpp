#include "platform/SafeSave.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace ulv {

namespace {

// An error number of this file's own: the path holds something other than a
// regular file (a pipe, a device, a socket).
constexpr int kNotAFile = -1;
// Longer chains of symbolic links are taken for a loop, as the system does.
constexpr int kMaxLinks = 40;
// A temporary file this old is a leftover: no save runs for an hour.
constexpr std::time_t kLeftoverAge = 60 * 60;

long long g_writeLimit = -1;
std::vector<std::string>* g_steps = nullptr;
bool g_unnamedAllowed = true;

void step(const char* what)
{
    if (g_steps)
        g_steps->push_back(what);
}

// "dir/name" split into "dir" and "name"; a bare name is in ".".
std::string folderOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join(const std::string& folder, const std::string& name)
{
    return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

// ---- the file written -------------------------------------------------------

struct Target {
    std::string folder; // where the file is, links followed
    std::string name;   // its name there
    std::string path;   // the two joined
    bool exists = false;
    struct stat st {};
};

int readLink(const std::string& path, std::string& target)
{
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return errno;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(n));
            return 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Finds the file that a save of `path` writes: for data files the end of a
// chain of symbolic links, for side files the path itself.
int resolve(const std::string& path, FileKind kind, Target& target)
{
    if (path.empty())
        return ENOENT;
    std::string at = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return errno;
            target.exists = false;
            break;
        }
        if (!S_ISLNK(st.st_mode) || kind != FileKind::data) {
            target.exists = true;
            target.st = st;
            break;
        }
        if (hops == kMaxLinks)
            return ELOOP;
        std::string link;
        if (int e = readLink(at, link))
            return e;
        at = link.starts_with('/') ? link : join(folderOf(at), link);
    }
    target.folder = folderOf(at);
    target.name = nameOf(at);
    target.path = join(target.folder, target.name);
    if (target.name.empty() || target.name == "." || target.name == "..")
        return EISDIR;
    if (target.exists && kind != FileKind::newSide) {
        if (S_ISDIR(target.st.st_mode))
            return EISDIR;
        if (kind == FileKind::data && !S_ISREG(target.st.st_mode))
            return kNotAFile;
    }
    return 0;
}

// ---- folders ----------------------------------------------------------------

// Removes the temporary files older than an hour that crashed saves left in
// the folder; younger ones may belong to a save still running.
void removeLeftovers(int folderFd)
{
    int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTempFileName(entry->d_name))
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime > kLeftoverAge)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

struct Folder {
    int fd = -1;
    bool flushable = false; // opened for reading, as fsync and syncfs need
    ~Folder()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens the folder for the *at calls and clears out its old leftovers. A
// folder that may be searched but not read is still written into; it cannot
// be flushed then.
int openFolder(const std::string& path, Folder& folder)
{
    folder.fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folder.flushable = folder.fd >= 0;
    if (folder.fd < 0 && errno == EACCES)
        folder.fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd < 0)
        return errno;
    if (folder.flushable)
        removeLeftovers(folder.fd);
    return 0;
}

int flushFolder(const Folder& folder)
{
    if (!folder.flushable)
        return 0;
    step("flush folder");
    // Some file systems cannot flush a folder (EINVAL); their renames are
    // as durable as they get.
    return ::fsync(folder.fd) == 0 || errno == EINVAL ? 0 : errno;
}

// ---- temporary files --------------------------------------------------------

std::string randomTempName()
{
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 generator;
    static pid_t seededFor = 0;
    if (seededFor != ::getpid()) { // a child of fork must not repeat its parent's names
        seededFor = ::getpid();
        generator.seed(std::random_device{}() ^ (static_cast<std::uint64_t>(seededFor) << 32) ^
                    static_cast<std::uint64_t>(std::time(nullptr)));
    }
    std::string name(kTempFilePrefix);
    for (int i = 0; i < 10; ++i)
        name.push_back(kChars[generator() % (sizeof kChars - 1)]);
    return name;
}

int createNamedTemporary(int folderFd, mode_t mode, int& fd, std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = randomTempName();
        fd = ::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            step("create temporary");
            return 0;
        }
        if (errno != EEXIST)
            break;
    }
    name.clear();
    return errno;
}

// An unnamed file is linked in through /proc; without it, named files serve.
bool unnamedTemporaries()
{
    static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
    return g_unnamedAllowed && procFds;
}

// Creates the temporary file in the folder: unnamed where the file system
// has them and `unnamed` is asked for, so that a crash leaves nothing behind.
// New files take `mode` through the umask and the folder's default ACL, as
// any new file does.
int createTemporary(int folderFd, mode_t mode, bool unnamed, int& fd, std::string& name)
{
    if (unnamed && unnamedTemporaries()) {
        fd = ::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) {
            step("create unnamed temporary");
            return 0;
        }
        // Older kernels answer EISDIR, file systems without them EOPNOTSUPP.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
    }
    return createNamedTemporary(folderFd, mode, fd, name);
}

// The extended attribute names of a file (by path when fd < 0).
int listAttributes(const std::string& path, int fd, std::vector<std::string>& names)
{
    names.clear();
    std::string buffer;
    for (;;) {
        ssize_t size = fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::llistxattr(path.c_str(), nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? 0 : errno;
        buffer.resize(static_cast<std::size_t>(size));
        size = fd >= 0 ? ::flistxattr(fd, buffer.data(), buffer.size())
                       : ::llistxattr(path.c_str(), buffer.data(), buffer.size());
        if (size < 0 && errno == ERANGE)
            continue; // grew meanwhile
        if (size < 0)
            return errno;
        buffer.resize(static_cast<std::size_t>(size));
        break;
    }
    for (std::size_t start = 0; start < buffer.size();) {
        std::size_t end = buffer.find('\0', start);
        if (end == std::string::npos)
            end = buffer.size();
        if (end > start)
            names.push_back(buffer.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}

int readAttribute(const std::string& path, const std::string& name, std::string& value)
{
    for (;;) {
        ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0)
            return errno;
        value.resize(static_cast<std::size_t>(size));
        size = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (size < 0 && errno == ERANGE)
            continue;
        if (size < 0)
            return errno;
        value.resize(static_cast<std::size_t>(size));
        return 0;
    }
}

// Gives the temporary file what the file it replaces had: owner and group
// first (a change of owner clears the set-id bits and file capabilities),
// then every extended attribute, ACLs included, and no other, then the
// permission bits. 0, or the reason it could not, and the file must then be
// written in place.
int keepAttributes(int fd, const Target& original)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return errno;
    const struct stat& st = original.st;
    if ((now.st_uid != st.st_uid || now.st_gid != st.st_gid) && ::fchown(fd, st.st_uid, st.st_gid) != 0)
        return errno;
    std::vector<std::string> names;
    if (int e = listAttributes(original.path, -1, names))
        return e;
    std::string value;
    for (const auto& name : names) {
        if (int e = readAttribute(original.path, name, value))
            return e;
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
            return errno;
    }
    // A default ACL of the folder gave the new file an ACL the old one lacks.
    std::vector<std::string> own;
    if (int e = listAttributes({}, fd, own))
        return e;
    for (const auto& name : own)
        if (std::find(names.begin(), names.end(), name) == names.end() && ::fremovexattr(fd, name.c_str()) != 0)
            return errno;
    return ::fchmod(fd, st.st_mode & 07777) == 0 ? 0 : errno;
}

// ---- writing ----------------------------------------------------------------

// Writes the bytes, stopping where the write limit for tests makes the file
// full; `written` counts what the file holds so far.
int writeAll(int fd, std::string_view bytes, long long& written)
{
    std::size_t size = bytes.size();
    if (g_writeLimit >= 0) {
        const long long room = std::max(0LL, g_writeLimit - written);
        size = std::min(size, static_cast<std::size_t>(room));
    }
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, bytes.data() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        done += static_cast<std::size_t>(n);
        written += n;
    }
    return size < bytes.size() ? ENOSPC : 0;
}

int flushFile(int fd)
{
    step("flush file");
    return ::fsync(fd) == 0 ? 0 : errno;
}

// Writes the file over its old bytes, keeping everything else about it. Its
// room is reserved first, so that a full disk is found before a byte changes
// where the file system can tell.
int writeInPlace(const std::string& path, std::string_view bytes, bool flush)
{
    step("write in place");
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno;
    const auto size = static_cast<off_t>(bytes.size());
    struct stat st {};
    int e = 0;
    if (::fstat(fd, &st) != 0)
        e = errno;
    else if (!S_ISREG(st.st_mode))
        e = kNotAFile;
    else if (g_writeLimit >= 0 && size > g_writeLimit)
        e = ENOSPC;
    else if (size > st.st_size && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
             (errno == ENOSPC || errno == EDQUOT))
        e = errno;
    long long written = 0;
    if (!e)
        e = writeAll(fd, bytes, written);
    if (!e && ::ftruncate(fd, size) != 0)
        e = errno;
    if (!e && flush)
        e = flushFile(fd);
    if (::close(fd) != 0 && !e)
        e = errno;
    return e;
}

// Links an unnamed temporary file into the folder under `name`; EEXIST when
// the name is taken.
int linkUnnamed(int fd, int folderFd, const std::string& name)
{
    step("link");
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int renameNoReplace(int folderFd, const std::string& from, const std::string& to)
{
    step("rename");
    if (::renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link is refused just the same
    // when the name is taken.
    if (::linkat(folderFd, from.c_str(), folderFd, to.c_str(), 0) != 0)
        return errno;
    ::unlinkat(folderFd, from.c_str(), 0);
    return 0;
}

} // namespace

// ---- SafeWriter -------------------------------------------------------------

struct SafeWriter::State {
    Target target;
    Folder folder;
    int fd = -1;          // the temporary file
    std::string tempName; // its name in the folder; empty while unnamed
    bool inPlace = false;
    std::string pending; // an in-place write's bytes, held until commit
    long long written = 0;
    bool wrote = false;
    bool done = false;

    ~State() { dropTemporary(); }

    void dropTemporary()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        if (!tempName.empty())
            ::unlinkat(folder.fd, tempName.c_str(), 0);
        tempName.clear();
    }

    // Gives the temporary file its name; with `replace` false an existing
    // name is left alone (EEXIST).
    int putInPlace(const std::string& name, bool replace)
    {
        if (tempName.empty()) {
            if (!replace)
                return linkUnnamed(fd, folder.fd, name);
            // A link cannot replace a file: link it in under a fresh
            // temporary name and rename that.
            int e = EEXIST;
            for (int attempt = 0; attempt < 100 && e == EEXIST; ++attempt) {
                std::string fresh = randomTempName();
                e = linkUnnamed(fd, folder.fd, fresh);
                if (!e)
                    tempName = fresh;
            }
            if (e)
                return e;
        }
        if (replace) {
            step("rename");
            if (::renameat(folder.fd, tempName.c_str(), folder.fd, name.c_str()) != 0)
                return errno;
        } else if (int e = renameNoReplace(folder.fd, tempName, name)) {
            return e;
        }
        tempName.clear();
        return 0;
    }

    // Closes the file once it is in place and flushes the folder.
    int finish()
    {
        const int closed = ::close(fd);
        fd = -1;
        done = true;
        if (closed != 0)
            return errno;
        return flushFolder(folder);
    }
};

SafeWriter::SafeWriter(const std::string& path, FileKind kind)
    : path_(path), kind_(kind), state_(std::make_unique<State>())
{
    State& s = *state_;
    if (int e = resolve(path, kind, s.target)) {
        fail(e);
        return;
    }
    const bool keep = kind == FileKind::data && s.target.exists;
    // A file that may not be written is not replaced either: renaming over
    // it would get round its permission bits.
    if (keep && ::faccessat(AT_FDCWD, s.target.path.c_str(), W_OK, AT_EACCESS) != 0) {
        fail(errno);
        return;
    }
    if (keep && s.target.st.st_nlink > 1) {
        s.inPlace = true; // a replacement would part it from its other names
        return;
    }
    if (int e = openFolder(s.target.folder, s.folder)) {
        if (keep && e == EACCES)
            s.inPlace = true;
        else
            fail(e);
        return;
    }
    int e = createTemporary(s.folder.fd, keep ? 0600 : 0666, true, s.fd, s.tempName);
    if (!e && keep && keepAttributes(s.fd, s.target) != 0) {
        s.dropTemporary();
        s.inPlace = true;
        return;
    }
    if (e && keep && (e == EACCES || e == EPERM)) {
        s.inPlace = true; // the folder refuses new files; the file takes writes
        return;
    }
    if (e)
        fail(e);
}

SafeWriter::~SafeWriter() = default;

bool SafeWriter::fail(int error)
{
    if (!error_)
        error_ = error;
    if (state_)
        state_->dropTemporary();
    return false;
}

std::string SafeWriter::error() const
{
    return error_ ? reasonText(error_) : std::string();
}

bool SafeWriter::write(std::string_view bytes)
{
    if (error_ || state_->done)
        return false;
    State& s = *state_;
    if (s.inPlace) {
        try {
            s.pending.append(bytes);
        } catch (const std::bad_alloc&) {
            return fail(ENOMEM);
        }
        return true;
    }
    if (!s.wrote)
        step("write");
    s.wrote = true;
    if (int e = writeAll(s.fd, bytes, s.written))
        return fail(e);
    return true;
}

bool SafeWriter::commit()
{
    if (error_ || state_->done)
        return false;
    State& s = *state_;
    if (s.inPlace) {
        s.done = true;
        int e = writeInPlace(s.target.path, s.pending, true);
        return e ? fail(e) : true;
    }
    if (int e = flushFile(s.fd))
        return fail(e);
    int e = 0;
    switch (kind_) {
    case FileKind::data:
        e = s.target.exists ? EEXIST : s.putInPlace(s.target.name, false);
        if (e == EEXIST) // there already, or made meanwhile
            e = s.putInPlace(s.target.name, true);
        break;
    case FileKind::side:
        e = s.putInPlace(s.target.name, true);
        break;
    case FileKind::newSide:
        e = s.putInPlace(s.target.name, false);
        break;
    }
    if (!e)
        e = s.finish();
    return e ? fail(e) : true;
}

bool SafeWriter::commitNew(const std::function<std::string(long long)>& nameOf, long long first, int tries)
{
    if (error_ || state_->done)
        return false;
    if (kind_ != FileKind::newSide)
        return fail(EINVAL);
    State& s = *state_;
    if (int e = flushFile(s.fd))
        return fail(e);
    for (int i = 0; i < tries; ++i) {
        std::string candidate = nameOf(first + i);
        if (folderOf(candidate) != folderOf(path_))
            return fail(EXDEV);
        int e = s.putInPlace(ulv::nameOf(candidate), false);
        if (e == EEXIST)
            continue;
        if (!e) {
            path_ = std::move(candidate);
            e = s.finish();
        }
        return e ? fail(e) : true;
    }
    return fail(EEXIST);
}

bool replaceFile(const std::string& path, std::string_view bytes, std::string* reason)
{
    SafeWriter file(path);
    const bool ok = file.write(bytes) && file.commit();
    if (reason)
        *reason = file.error();
    return ok;
}

// ---- SafeBatch --------------------------------------------------------------

struct SafeBatch::State {
    struct File {
        Folder* folder = nullptr;
        std::string name;     // in the folder
        std::string tempName; // while it waits for its rename
        int error = 0;
        bool saved = false;
    };
    std::vector<File> files;
    std::map<std::string, std::unique_ptr<Folder>> folders;
    std::map<std::string, int> folderErrors;

    ~State()
    {
        for (auto& file : files)
            if (!file.tempName.empty())
                ::unlinkat(file.folder->fd, file.tempName.c_str(), 0);
    }

    // Each folder is opened (and cleared of leftovers) once per batch.
    int folder(const std::string& path, Folder*& folder)
    {
        if (auto error = folderErrors.find(path); error != folderErrors.end())
            return error->second;
        auto& slot = folders[path];
        if (!slot) {
            auto opened = std::make_unique<Folder>();
            if (int e = openFolder(path, *opened)) {
                folders.erase(path);
                folderErrors[path] = e;
                return e;
            }
            slot = std::move(opened);
        }
        folder = slot.get();
        return 0;
    }

    // Writes one file to its temporary file, or in place where it must.
    int write(File& file, const std::string& path, std::string_view bytes)
    {
        Target target;
        if (int e = resolve(path, FileKind::data, target))
            return e;
        const bool keep = target.exists;
        if (keep && ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
            return errno;
        if (keep && target.st.st_nlink > 1)
            return inPlace(file, target, bytes);
        if (int e = folder(target.folder, file.folder))
            return keep && e == EACCES ? inPlace(file, target, bytes) : e;
        file.name = target.name;
        // Named, so that it outlives its descriptor until the rename.
        int fd = -1;
        if (int e = createTemporary(file.folder->fd, keep ? 0600 : 0666, false, fd, file.tempName))
            return keep && (e == EACCES || e == EPERM) ? inPlace(file, target, bytes) : e;
        if (keep && keepAttributes(fd, target) != 0) {
            ::close(fd);
            dropTemporary(file);
            return inPlace(file, target, bytes);
        }
        step("write");
        long long written = 0;
        int e = writeAll(fd, bytes, written);
        // A folder that cannot be flushed cannot be flushed with the batch.
        if (!e && !file.folder->flushable)
            e = flushFile(fd);
        if (::close(fd) != 0 && !e)
            e = errno;
        if (e)
            dropTemporary(file);
        return e;
    }

    int inPlace(File& file, const Target& target, std::string_view bytes)
    {
        // Flushed with the batch when its folder is; on its own otherwise.
        Folder* where = nullptr;
        const bool batched = folder(target.folder, where) == 0 && where->flushable;
        file.folder = batched ? where : nullptr;
        int e = writeInPlace(target.path, bytes, !batched);
        file.saved = !e;
        return e;
    }

    void dropTemporary(File& file)
    {
        ::unlinkat(file.folder->fd, file.tempName.c_str(), 0);
        file.tempName.clear();
    }
};

SafeBatch::SafeBatch() : state_(std::make_unique<State>()) {}

SafeBatch::~SafeBatch() = default;

bool SafeBatch::add(const std::string& path, std::string_view bytes)
{
    State::File& file = state_->files.emplace_back();
    file.error = state_->write(file, path, bytes);
    return file.error == 0;
}

bool SafeBatch::commit()
{
    State& s = *state_;
    // One flush per file system puts every file's bytes on disk; then the
    // renames, and one flush per folder for them.
    std::map<dev_t, int> flushed;
    std::map<Folder*, int> folderError;
    for (auto& [path, folder] : s.folders) {
        if (!folder->flushable)
            continue;
        struct stat st {};
        const dev_t device = ::fstat(folder->fd, &st) == 0 ? st.st_dev : 0;
        auto [done, first] = flushed.try_emplace(device, 0);
        if (first) {
            step("flush file system");
            if (::syncfs(folder->fd) != 0)
                done->second = errno;
        }
        folderError[folder.get()] = done->second;
    }
    std::set<Folder*> renamedIn;
    for (auto& file : s.files) {
        if (file.error || file.tempName.empty())
            continue;
        file.error = folderError[file.folder];
        if (!file.error) {
            step("rename");
            if (::renameat(file.folder->fd, file.tempName.c_str(), file.folder->fd, file.name.c_str()) == 0) {
                file.tempName.clear();
                file.saved = true;
                renamedIn.insert(file.folder);
                continue;
            }
            file.error = errno;
        }
        s.dropTemporary(file);
    }
    for (Folder* folder : renamedIn)
        folderError[folder] = flushFolder(*folder);
    bool ok = true;
    for (auto& file : s.files) {
        if (file.saved && file.folder && folderError[file.folder]) {
            file.saved = false;
            file.error = folderError[file.folder];
        }
        ok = ok && file.saved;
    }
    return ok;
}

std::size_t SafeBatch::size() const
{
    return state_->files.size();
}

bool SafeBatch::saved(std::size_t index) const
{
    return state_->files.at(index).saved;
}

std::string SafeBatch::error(std::size_t index) const
{
    const int e = state_->files.at(index).error;
    return e ? reasonText(e) : std::string();
}

// ---- reasons ----------------------------------------------------------------

std::string reasonText(int error)
{
    switch (error) {
    case kNotAFile: return "não é um arquivo comum";
    case ENOSPC: return "disco cheio";
    case EDQUOT: return "cota de disco esgotada";
    case EACCES: return "permissão negada";
    case EPERM: return "operação não permitida";
    case EROFS: return "sistema de arquivos somente leitura";
    case ENAMETOOLONG: return "nome longo demais";
    case ENOENT: return "arquivo ou pasta inexistente";
    case ENOTDIR: return "parte do caminho não é uma pasta";
    case EISDIR: return "é uma pasta";
    case ELOOP: return "links simbólicos demais";
    case EIO: return "erro de entrada e saída";
    case EEXIST: return "o arquivo já existe";
    case EMFILE:
    case ENFILE: return "arquivos abertos demais";
    case ENOMEM: return "memória insuficiente";
    case EFBIG: return "arquivo grande demais";
    case ETXTBSY: return "arquivo em uso";
    case EBUSY: return "recurso ocupado";
    case EXDEV: return "pastas em sistemas de arquivos diferentes";
    case EINVAL: return "nome ou operação inválida neste sistema de arquivos";
    default: return "erro do sistema " + std::to_string(error);
    }
}

std::string readError(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return reasonText(errno);
    struct stat st {};
    int e = 0;
    if (::fstat(fd, &st) != 0)
        e = errno;
    else if (S_ISDIR(st.st_mode))
        e = EISDIR;
    else if (!S_ISREG(st.st_mode))
        e = kNotAFile;
    ::close(fd);
    return e ? reasonText(e) : std::string();
}

bool isTempFileName(std::string_view name)
{
    return name.starts_with(kTempFilePrefix);
}

void setWriteLimitForTesting(long long bytes)
{
    g_writeLimit = bytes;
}

void setSaveStepsForTesting(std::vector<std::string>* steps)
{
    g_steps = steps;
}

void setUnnamedTemporariesForTesting(bool allowed)
{
    g_unnamedAllowed = allowed;
}

} // namespace ulv
