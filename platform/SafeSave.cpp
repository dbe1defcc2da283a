#include "platform/SafeSave.h"

#include "platform/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <map>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <system_error>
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

// Flushes the file system that holds `fd`. On a real disk that can take
// seconds: with a progress to tell, the flush runs on a thread of its own and
// the progress hears from this one meanwhile.
int flushFileSystem(int fd, const Progress& progress)
{
    const auto flush = [fd] { return ::syncfs(fd) != 0 ? errno : 0; };
    if (!progress)
        return flush();
    std::future<int> flushing;
    try {
        flushing = std::async(std::launch::async, flush);
    } catch (const std::system_error&) {
        return flush(); // no thread to be had: the caller waits
    }
    while (flushing.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        progress(0, 0);
    return flushing.get();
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
    if (target.exists && kind != FileKind::newFile) {
        if (S_ISDIR(target.st.st_mode))
            return EISDIR;
        if (kind == FileKind::data && !S_ISREG(target.st.st_mode))
            return kNotAFile;
    }
    return 0;
}

// ---- folders ----------------------------------------------------------------

// Removes the temporary files older than an hour that crashed saves left in
// the folder; younger ones may belong to a save still running. A folder of
// hundreds of thousands of files takes a while to list: `waiting` hears
// from the listing meanwhile.
void removeLeftovers(int folderFd, const Progress& waiting)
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
    ProgressCounter listed(waiting, 0);
    while (const dirent* entry = ::readdir(dir)) {
        listed.step();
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
    dev_t device = 0;
    bool defaultAcl = false; // new files in it are given an ACL
    ~Folder()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens the folder for the *at calls and clears out its old leftovers. A
// folder that may be searched but not read is still written into; it cannot
// be flushed then.
int openFolder(const std::string& path, Folder& folder, const Progress& waiting)
{
    folder.fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folder.flushable = folder.fd >= 0;
    if (folder.fd < 0 && errno == EACCES)
        folder.fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd < 0)
        return errno;
    struct stat st {};
    if (::fstat(folder.fd, &st) == 0)
        folder.device = st.st_dev;
    folder.defaultAcl = ::getxattr(path.c_str(), "system.posix_acl_default", nullptr, 0) > 0;
    if (folder.flushable)
        removeLeftovers(folder.fd, waiting);
    return 0;
}

// The folders of one save or batch, each opened once.
class Folders {
public:
    // Called while a folder is opened, with nothing counted.
    Progress waiting;

    int open(const std::string& path, std::shared_ptr<Folder>& folder)
    {
        auto [it, fresh] = opened_.try_emplace(path);
        if (fresh) {
            auto made = std::make_shared<Folder>();
            it->second.error = openFolder(path, *made, waiting);
            if (!it->second.error)
                it->second.folder = std::move(made);
        }
        folder = it->second.folder;
        return it->second.error;
    }

private:
    struct Opened {
        std::shared_ptr<Folder> folder;
        int error = 0;
    };
    std::map<std::string, Opened> opened_;
};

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

// The extended attribute names of a file.
int listAttributes(const std::string& path, std::vector<std::string>& names)
{
    names.clear();
    std::string buffer;
    for (;;) {
        ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? 0 : errno;
        if (size == 0)
            return 0; // none: the usual case
        buffer.resize(static_cast<std::size_t>(size));
        size = ::llistxattr(path.c_str(), buffer.data(), buffer.size());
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
// then every extended attribute, ACLs included (and no ACL that the folder
// gives new files), then the permission bits. 0, or the reason it could not,
// and the file must then be written in place.
int keepAttributes(int fd, const Target& original, const Folder& folder)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return errno;
    const struct stat& st = original.st;
    if ((now.st_uid != st.st_uid || now.st_gid != st.st_gid) && ::fchown(fd, st.st_uid, st.st_gid) != 0)
        return errno;
    std::vector<std::string> names;
    if (int e = listAttributes(original.path, names))
        return e;
    std::string value;
    for (const auto& name : names) {
        if (int e = readAttribute(original.path, name, value))
            return e;
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
            return errno;
    }
    // A default ACL of the folder gave the new file an ACL the old one lacks.
    constexpr const char* kAccessAcl = "system.posix_acl_access";
    if (folder.defaultAcl && std::find(names.begin(), names.end(), kAccessAcl) == names.end() &&
        ::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA)
        return errno;
    return ::fchmod(fd, st.st_mode & 07777) == 0 ? 0 : errno;
}

// ---- writing ----------------------------------------------------------------

// Writes the bytes, stopping where the write limit for tests makes the file
// full; `written` counts what the file holds so far.
int writeLimited(int fd, std::string_view bytes, long long& written)
{
    std::size_t size = bytes.size();
    if (g_writeLimit >= 0) {
        const long long room = std::max(0LL, g_writeLimit - written);
        size = std::min(size, static_cast<std::size_t>(room));
    }
    if (int e = writeAll(fd, bytes.substr(0, size)))
        return e;
    written += static_cast<long long>(size);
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
        e = writeLimited(fd, bytes, written);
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

// ---- one file on its way --------------------------------------------------

struct Pending {
    Target target;
    std::shared_ptr<Folder> folder;
    int fd = -1;          // the temporary file while it is open
    std::string tempName; // its name in the folder; empty while unnamed
    bool inPlace = false; // written over the old bytes instead
    long long written = 0;
    int error = 0;
    bool saved = false;

    Pending() = default;
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() { drop(); }

    bool heldOpen() const { return fd >= 0 && tempName.empty(); }

    // Removes the temporary file, if there still is one.
    void drop()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        if (!tempName.empty())
            ::unlinkat(folder->fd, tempName.c_str(), 0);
        tempName.clear();
    }

    int closeFile()
    {
        const int closed = ::close(fd);
        fd = -1;
        return closed == 0 ? 0 : errno;
    }

    // Gives the temporary file the name `name`; with `replace` false a name
    // that is taken is left alone (EEXIST).
    int putInPlace(const std::string& name, bool replace)
    {
        if (tempName.empty()) {
            if (!replace)
                return linkUnnamed(fd, folder->fd, name);
            // A link cannot replace a file: link it in under a fresh
            // temporary name and rename that.
            int e = EEXIST;
            for (int attempt = 0; attempt < 100 && e == EEXIST; ++attempt) {
                std::string fresh = randomTempName();
                e = linkUnnamed(fd, folder->fd, fresh);
                if (!e)
                    tempName = fresh;
            }
            if (e)
                return e;
        }
        if (replace) {
            step("rename");
            if (::renameat(folder->fd, tempName.c_str(), folder->fd, name.c_str()) != 0)
                return errno;
        } else if (int e = renameNoReplace(folder->fd, tempName, name)) {
            return e;
        }
        tempName.clear();
        return 0;
    }

    // Puts a data or side file in place of its target.
    int install(FileKind kind)
    {
        if (kind == FileKind::side)
            return putInPlace(target.name, true);
        if (kind == FileKind::newFile)
            return putInPlace(target.name, false);
        const int e = target.exists ? EEXIST : putInPlace(target.name, false);
        // There already, or made meanwhile.
        return e == EEXIST ? putInPlace(target.name, true) : e;
    }
};

// Gets a save of `path` ready: finds the file, and either creates its
// temporary file with the old file's attributes or finds that the file must
// be written in place. 0, or the reason the save cannot be made.
int prepare(Pending& file, const std::string& path, FileKind kind, Folders& folders)
{
    if (int e = resolve(path, kind, file.target))
        return e;
    const bool keep = kind == FileKind::data && file.target.exists;
    // A file that may not be written is not replaced either: renaming over
    // it would get round its permission bits.
    if (keep && ::faccessat(AT_FDCWD, file.target.path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    if (keep && file.target.st.st_nlink > 1) {
        file.inPlace = true; // a replacement would part it from its other names
        return 0;
    }
    if (int e = folders.open(file.target.folder, file.folder)) {
        file.inPlace = keep && e == EACCES;
        return file.inPlace ? 0 : e;
    }
    if (int e = createTemporary(file.folder->fd, keep ? 0600 : 0666, true, file.fd, file.tempName)) {
        // The folder refuses new files while the file itself takes writes.
        file.inPlace = keep && (e == EACCES || e == EPERM);
        return file.inPlace ? 0 : e;
    }
    if (keep && keepAttributes(file.fd, file.target, *file.folder) != 0) {
        file.drop();
        file.inPlace = true;
    }
    return 0;
}

} // namespace

// ---- SafeWriter -------------------------------------------------------------

struct SafeWriter::State {
    Folders folders;
    Pending file;
    std::string inPlaceBytes; // held until commit
    bool wrote = false;
    bool done = false;
};

SafeWriter::SafeWriter(const std::string& path, FileKind kind)
    : path_(path), kind_(kind), state_(std::make_unique<State>())
{
    if (int e = prepare(state_->file, path, kind, state_->folders))
        fail(e);
}

SafeWriter::~SafeWriter() = default;

bool SafeWriter::fail(int error)
{
    if (!error_)
        error_ = error;
    state_->file.drop();
    state_->done = true;
    return false;
}

std::string SafeWriter::error() const
{
    return error_ ? reasonText(error_) : std::string();
}

bool SafeWriter::write(std::string_view bytes)
{
    State& s = *state_;
    if (s.done)
        return false;
    if (s.file.inPlace) {
        try {
            s.inPlaceBytes.append(bytes);
        } catch (const std::bad_alloc&) {
            return fail(ENOMEM);
        }
        return true;
    }
    if (!s.wrote)
        step("write");
    s.wrote = true;
    if (int e = writeLimited(s.file.fd, bytes, s.file.written))
        return fail(e);
    return true;
}

bool SafeWriter::commit()
{
    State& s = *state_;
    if (s.done)
        return false;
    int e = 0;
    if (s.file.inPlace) {
        e = writeInPlace(s.file.target.path, s.inPlaceBytes, true);
    } else {
        e = flushFile(s.file.fd);
        if (!e)
            e = s.file.install(kind_);
        if (!e)
            e = s.file.closeFile();
        if (!e)
            e = flushFolder(*s.file.folder);
    }
    if (e)
        return fail(e);
    s.done = true;
    return true;
}

bool SafeWriter::commitNew(const std::function<std::string(long long)>& nameOf, long long first, int tries)
{
    State& s = *state_;
    if (s.done)
        return false;
    if (kind_ != FileKind::newFile)
        return fail(EINVAL);
    if (int e = flushFile(s.file.fd))
        return fail(e);
    for (int i = 0; i < tries; ++i) {
        std::string candidate = nameOf(first + i);
        if (folderOf(candidate) != folderOf(path_))
            return fail(EXDEV);
        int e = s.file.putInPlace(ulv::nameOf(candidate), false);
        if (e == EEXIST)
            continue;
        if (!e) {
            path_ = std::move(candidate);
            e = s.file.closeFile();
        }
        if (!e)
            e = flushFolder(*s.file.folder);
        if (e)
            return fail(e);
        s.done = true;
        return true;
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

// The files of a batch are flushed together in chunks: the unnamed temporary
// files stay open until their chunk is flushed, so a chunk holds as many as
// the process may have open (the limit is raised for the batch where it can
// be). Usually the whole batch is one chunk.
struct SafeBatch::State {
    Folders folders;
    std::vector<std::unique_ptr<Pending>> files;
    Progress progress;
    std::size_t placed = 0;     // files of earlier chunks, and of this one so far, done with
    std::size_t chunkStart = 0; // the first file of the chunk being written
    std::size_t held = 0;       // temporary files of the chunk held open
    std::size_t room = 0;       // how many it may hold
    bool roomKnown = false;
    rlimit savedLimit{};
    bool raised = false;

    ~State()
    {
        files.clear();
        if (raised)
            ::setrlimit(RLIMIT_NOFILE, &savedLimit);
    }

    // Room for one more open temporary file: counted the first time, then
    // got by raising the limit or by flushing the chunk.
    void makeRoom()
    {
        if (!roomKnown) {
            roomKnown = true;
            room = descriptorsLeft();
        }
        if (held < room)
            return;
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            const rlimit before = limit;
            limit.rlim_cur = std::min(limit.rlim_max, limit.rlim_cur * 2);
            if (::setrlimit(RLIMIT_NOFILE, &limit) == 0) {
                if (!raised)
                    savedLimit = before;
                raised = true;
                room += limit.rlim_cur - before.rlim_cur;
                return;
            }
        }
        flushChunk();
    }

    // The descriptors this process may still open, less a reserve for the
    // rest of the program.
    static std::size_t descriptorsLeft()
    {
        constexpr std::size_t kReserve = 64;
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 0;
        std::size_t open = 0;
        if (DIR* dir = ::opendir("/proc/self/fd")) {
            while (::readdir(dir))
                ++open;
            ::closedir(dir);
        } else {
            open = static_cast<std::size_t>(limit.rlim_cur) / 2;
        }
        const std::size_t used = open + kReserve;
        return limit.rlim_cur > used ? static_cast<std::size_t>(limit.rlim_cur) - used : 0;
    }

    int write(Pending& file, std::string_view bytes)
    {
        if (file.inPlace) {
            // Flushed with the chunk where its folder can be flushed.
            if (!file.folder)
                folders.open(file.target.folder, file.folder);
            const bool withChunk = file.folder && file.folder->flushable;
            return writeInPlace(file.target.path, bytes, !withChunk);
        }
        step("write");
        int e = writeLimited(file.fd, bytes, file.written);
        // A named file is closed now and renamed later; a folder that cannot
        // be flushed cannot be flushed with the chunk either.
        if (!e && !file.folder->flushable)
            e = flushFile(file.fd);
        if (!e && !file.tempName.empty())
            e = file.closeFile();
        return e;
    }

    // One flush for every file system the chunk wrote to puts its files'
    // bytes on disk; then each file goes in place.
    void flushChunk()
    {
        ProgressCounter counter(progress, files.size());
        counter.at(placed);
        const Progress waiting = [&counter](std::size_t, std::size_t) { counter.report(); };
        std::map<dev_t, int> flushed;
        for (std::size_t i = chunkStart; i < files.size(); ++i) {
            const Pending& file = *files[i];
            if (file.error || !file.folder || !file.folder->flushable)
                continue;
            auto [result, first] = flushed.try_emplace(file.folder->device, 0);
            if (first) {
                step("flush file system");
                result->second = flushFileSystem(file.folder->fd, progress ? waiting : Progress());
            }
        }
        for (std::size_t i = chunkStart; i < files.size(); ++i) {
            counter.at(++placed);
            Pending& file = *files[i];
            if (file.error)
                continue;
            int e = file.folder && file.folder->flushable ? flushed[file.folder->device] : 0;
            if (!e && !file.inPlace)
                e = file.install(FileKind::data);
            if (!e && file.fd >= 0)
                e = file.closeFile();
            file.error = e;
            file.saved = !e;
            if (e)
                file.drop();
        }
        counter.report();
        chunkStart = files.size();
        held = 0;
    }
};

SafeBatch::SafeBatch(Progress progress) : state_(std::make_unique<State>())
{
    state_->progress = std::move(progress);
    if (state_->progress)
        state_->folders.waiting = [state = state_.get()](std::size_t, std::size_t) {
            state->progress(state->placed, state->files.size());
        };
}

SafeBatch::~SafeBatch() = default;

bool SafeBatch::add(const std::string& path, std::string_view bytes)
{
    State& s = *state_;
    s.makeRoom();
    auto& file = *s.files.emplace_back(std::make_unique<Pending>());
    file.error = prepare(file, path, FileKind::data, s.folders);
    if (!file.error)
        file.error = s.write(file, bytes);
    if (file.error)
        file.drop();
    else if (file.heldOpen())
        ++s.held;
    return file.error == 0;
}

bool SafeBatch::commit()
{
    State& s = *state_;
    s.flushChunk();
    // One flush per folder makes the renames durable.
    std::map<Folder*, int> folderErrors;
    for (const auto& file : s.files)
        if (file->saved && !file->inPlace)
            folderErrors.try_emplace(file->folder.get(), 0);
    for (auto& [folder, error] : folderErrors)
        error = flushFolder(*folder);
    bool ok = true;
    for (auto& file : s.files) {
        if (file->saved && !file->inPlace && folderErrors[file->folder.get()]) {
            file->saved = false;
            file->error = folderErrors[file->folder.get()];
        }
        ok = ok && file->saved;
    }
    return ok;
}

std::size_t SafeBatch::size() const
{
    return state_->files.size();
}

bool SafeBatch::saved(std::size_t index) const
{
    return state_->files.at(index)->saved;
}

std::string SafeBatch::error(std::size_t index) const
{
    const int e = state_->files.at(index)->error;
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

std::string folderReadError(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return reasonText(errno);
    ::close(fd);
    return {};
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
