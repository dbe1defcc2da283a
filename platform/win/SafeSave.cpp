// The safe save on Windows. The new bytes go to a temporary file beside the
// target, created CREATE_NEW and marked to be deleted on close until it is
// kept; it is flushed (FlushFileBuffers) and then takes the target's place:
// by ReplaceFileW for a data file, which keeps the old file's security
// descriptor, attributes and streams, else (or where ReplaceFileW cannot) by
// MoveFileExW with MOVEFILE_WRITE_THROUGH. A file with more than one hard
// link is written in place, its old bytes kept in an old copy until the new
// ones are on disk. A file that another program holds open without letting
// it be replaced fails with kOpenElsewhere and is left as it was.

#include "platform/SafeSave.h"

#include "platform/FileBytes.h"
#include "platform/LastError.h"
#include "platform/OldCopy.h"
#include "platform/OwnLinks.h"
#include "platform/SaveHooks.h"
#include "platform/SystemError.h"
#include "platform/UniqueFd.h"
#include "platform/win/Win.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <random>

namespace ulv {

using detail::step;

namespace {

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string randomTempName()
{
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 generator(std::random_device{}() ^ ::GetCurrentProcessId());
    std::string name(kTempFilePrefix);
    for (int i = 0; i < 10; ++i)
        name.push_back(kChars[generator() % (sizeof kChars - 1)]);
    return name;
}

bool setDeleteOnClose(HANDLE h, bool remove)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return ::SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
}

// Why a replacement of `target` was refused: kOpenElsewhere when another
// program holds it open without sharing its deletion, else `error`.
int refusalOf(const std::wstring& target, int error)
{
    if (error != EACCES && error != kOpenElsewhere)
        return error;
    const HANDLE h =
        ::CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION ? kOpenElsewhere : error;
    ::CloseHandle(h);
    return error;
}

// The identity of what the path holds now, the file itself (a link is not
// followed: the path is the end of any chain already).
FileIdentity identityAt(const std::wstring& path)
{
    const HANDLE h = win::openEntry(path, FILE_READ_ATTRIBUTES);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    const int fd = win::adopt(h, true);
    const UniqueFd closing(fd);
    return fileIdentity(fd);
}

// Flushes the folder's entries to disk: 0, or the error of a flush that
// failed. A folder that cannot be opened for it is left to the file
// system's own journal.
int flushFolderOf(const std::wstring& folder)
{
    step("flush folder");
    if (const int e = detail::injectedFailure("flush folder"))
        return e;
    const HANDLE h =
        ::CreateFileW(folder.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    int e = 0;
    if (!::FlushFileBuffers(h)) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_ACCESS_DENIED && code != ERROR_INVALID_FUNCTION && code != ERROR_NOT_SUPPORTED)
            e = win::errorOf(code);
    }
    ::CloseHandle(h);
    return e;
}

// One file on its way to disk.
struct Pending {
    FileKind kind = FileKind::data;
    std::wstring folder; // where the file is, links followed
    std::wstring target; // the file replaced or made
    std::wstring temp;   // the temporary file beside it
    std::string folderPath;
    std::string name;                   // the file's name in its folder
    HANDLE file = INVALID_HANDLE_VALUE; // the temporary file while it is open
    bool exists = false;
    bool inPlace = false;
    std::optional<FileIdentity> expected; // the version the caller accepted
    std::string inPlaceBytes;
    long long written = 0;
    FileIdentity identity;
    int error = 0;
    bool saved = false;
    int unconfirmed = 0;

    Pending() = default;
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() { drop(); }

    void drop()
    {
        if (file != INVALID_HANDLE_VALUE) {
            setDeleteOnClose(file, true);
            ::CloseHandle(file);
            file = INVALID_HANDLE_VALUE;
        }
        if (!temp.empty() && !saved)
            ::DeleteFileW(temp.c_str());
        temp.clear();
    }

    int prepare(const std::string& path, FileKind fileKind, const SaveOptions& options)
    {
        kind = fileKind;
        if (path.empty())
            return ENOENT;
        if (kind == FileKind::data) {
            UniqueFd folderFd;
            if (const int e = resolveFollowingOwnLinks(options.folderFd, path, folderFd, name))
                return e;
            folderPath = win::pathOf(folderFd.get());
            if (folderPath.empty())
                return ENOENT;
        } else {
            const std::string inside = folderOf(path);
            folderPath =
                inside == "." ? win::pathOf(options.folderFd) : win::narrow(win::pathAt(options.folderFd, inside));
            name = nameOf(path);
        }
        if (name.empty() || name == "." || name == "..")
            return EISDIR;
        folder = win::wide(folderPath);
        target = win::wide(win::joined(folderPath, name));
        WIN32_FILE_ATTRIBUTE_DATA attributes{};
        exists = ::GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &attributes);
        if (!exists && ::GetLastError() != ERROR_FILE_NOT_FOUND)
            return win::lastError();
        if (exists && kind == FileKind::data && (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return EISDIR;
        if (options.expected && kind == FileKind::data) {
            expected = *options.expected;
            if (!stillExpected())
                return kChangedOnDisk;
        }
        if (exists && kind == FileKind::data) {
            const HANDLE h = win::openEntry(target, FILE_READ_ATTRIBUTES);
            BY_HANDLE_FILE_INFORMATION info{};
            if (h != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(h, &info) && info.nNumberOfLinks > 1)
                inPlace = true; // a replacement would part it from its other names
            if (h != INVALID_HANDLE_VALUE)
                ::CloseHandle(h);
        }
        if (inPlace)
            return 0;
        step("create temporary");
        if (const int e = detail::injectedFailure("create temporary"))
            return e;
        for (int tries = 0; tries < 16; ++tries) {
            temp = win::wide(win::joined(folderPath, randomTempName()));
            file =
                ::CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE)
                break;
            const DWORD code = ::GetLastError();
            temp.clear();
            if (code == ERROR_FILE_EXISTS)
                continue;
            // A folder that refuses new files while the file itself may be
            // written: the file is written in place.
            if (code == ERROR_ACCESS_DENIED && exists && kind == FileKind::data) {
                const HANDLE h = ::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               nullptr, OPEN_EXISTING, 0, nullptr);
                if (h != INVALID_HANDLE_VALUE) {
                    ::CloseHandle(h);
                    inPlace = true;
                    return 0;
                }
            }
            return win::errorOf(code);
        }
        if (file == INVALID_HANDLE_VALUE)
            return EEXIST;
        // Gone with its handle, whatever ends the save, until it is kept.
        setDeleteOnClose(file, true);
        return 0;
    }

    int write(std::string_view bytes)
    {
        if (inPlace) {
            try {
                inPlaceBytes.append(bytes);
            } catch (const std::bad_alloc&) {
                return ENOMEM;
            }
            return 0;
        }
        // A test's write limit makes the disk full after that many bytes.
        const long long limit = detail::writeLimit();
        const bool full = limit >= 0 && written + static_cast<long long>(bytes.size()) > limit;
        if (full)
            bytes = bytes.substr(0, static_cast<std::size_t>(std::max(0LL, limit - written)));
        while (!bytes.empty()) {
            DWORD n = 0;
            const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
            if (!::WriteFile(file, bytes.data(), ask, &n, nullptr))
                return win::lastError();
            written += n;
            bytes.remove_prefix(n);
        }
        return full ? ENOSPC : 0;
    }

    // Flushes the temporary file and closes it, kept.
    int flush()
    {
        step("flush file");
        if (const int e = detail::injectedFailure("flush file"))
            return e;
        if (!::FlushFileBuffers(file))
            return win::lastError();
        if (!setDeleteOnClose(file, false))
            return win::lastError();
        ::CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
        return 0;
    }

    // Whether the target is still the version the caller accepted.
    bool stillExpected() const
    {
        if (!expected)
            return true;
        const bool there = ::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
        return (there ? identityAt(target) : FileIdentity{}) == *expected;
    }

    // Puts the flushed temporary file in place of the target, checked once
    // more against the accepted version just before: in a batch, much time
    // may have gone by since the file was prepared.
    int install()
    {
        step("rename");
        if (const int e = detail::injectedFailure("rename"))
            return e;
        if (!stillExpected())
            return kChangedOnDisk;
        bool moved = false;
        if (exists && kind == FileKind::data) {
            moved = ::ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                   REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr);
            const DWORD code = moved ? ERROR_SUCCESS : ::GetLastError();
            if (code == ERROR_UNABLE_TO_REMOVE_REPLACED || code == ERROR_SHARING_VIOLATION)
                return refusalOf(target, kOpenElsewhere);
            if (code == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
                // The old file went to the backup name, which none was given:
                // it is gone, and the temporary file still waits to be moved.
                moved = false;
            }
        }
        if (!moved) {
            const DWORD flags = MOVEFILE_WRITE_THROUGH | (kind == FileKind::newFile ? 0 : MOVEFILE_REPLACE_EXISTING);
            if (!::MoveFileExW(temp.c_str(), target.c_str(), flags)) {
                const DWORD code = ::GetLastError();
                if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
                    return EEXIST;
                return refusalOf(target, win::errorOf(code));
            }
        }
        saved = true;
        temp.clear();
        identity = identityAt(target);
        unconfirmed = moved ? 0 : flushFolderOf(folder);
        return 0;
    }

    int writeInPlace()
    {
        step("write in place");
        const HANDLE h = ::CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return refusalOf(target, win::lastError());
        UniqueFd fd(win::adopt(h, false));
        UniqueFd folderFd;
        std::string copy;
        const HANDLE folderHandle =
            ::CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        folderFd.reset(win::adopt(folderHandle, true));
        if (const int e = folderFd.ok() ? keepOldCopy(folderFd.get(), name, fd.get(), copy) : EIO)
            return e;
        LARGE_INTEGER size{};
        size.QuadPart = static_cast<LONGLONG>(inPlaceBytes.size());
        int e = 0;
        if (!::SetFilePointerEx(h, size, nullptr, FILE_BEGIN) || !::SetEndOfFile(h))
            e = win::lastError();
        LARGE_INTEGER start{};
        if (!e && !::SetFilePointerEx(h, start, nullptr, FILE_BEGIN))
            e = win::lastError();
        if (!e)
            e = writeAll(fd.get(), inPlaceBytes);
        if (!e && !::FlushFileBuffers(h))
            e = win::lastError();
        if (e)
            return e;
        saved = true;
        identity = fileIdentity(fd.get());
        fd.reset();
        dropOldCopy(folderFd.get(), copy);
        return 0;
    }

    int commit()
    {
        if (inPlace)
            return writeInPlace();
        const int e = flush();
        return e ? e : install();
    }
};

} // namespace

struct SafeWriter::State {
    Pending file;
    bool wrote = false;
    bool done = false;
};

SafeWriter::SafeWriter(const std::string& path, FileKind kind, const SaveOptions& options)
    : path_(path), kind_(kind), state_(std::make_unique<State>())
{
    if (const int e = state_->file.prepare(path, kind, options))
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

std::string SafeWriter::lastError() const
{
    return error_ ? reasonText(error_) : unconfirmedText(state_->file.unconfirmed);
}

int SafeWriter::unconfirmed() const
{
    return error_ ? 0 : state_->file.unconfirmed;
}

bool SafeWriter::write(std::string_view bytes)
{
    State& s = *state_;
    if (s.done)
        return false;
    if (!s.wrote && !s.file.inPlace)
        step("write");
    s.wrote = true;
    if (const int e = s.file.write(bytes))
        return fail(e);
    return true;
}

bool SafeWriter::commit()
{
    State& s = *state_;
    if (s.done)
        return false;
    if (const int e = s.file.commit())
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
    if (const int e = s.file.flush())
        return fail(e);
    for (int i = 0; i < tries; ++i) {
        std::string candidate = nameOf(first + i);
        if (folderOf(candidate) != folderOf(path_))
            return fail(EXDEV);
        s.file.name = ulv::nameOf(candidate);
        s.file.target = win::wide(win::joined(s.file.folderPath, s.file.name));
        const int e = s.file.install();
        if (e == EEXIST)
            continue;
        if (e)
            return fail(e);
        path_ = std::move(candidate);
        s.done = true;
        return true;
    }
    return fail(EEXIST);
}

FileIdentity SafeWriter::identity() const
{
    return state_->done && !error_ ? state_->file.identity : FileIdentity{};
}

std::string unconfirmedText(int error)
{
    return error ? reasonText(kUnconfirmed) + ": " + reasonText(error) : std::string();
}

bool replaceFile(const std::string& path, std::string_view bytes)
{
    SafeWriter file(path);
    const bool ok = file.write(bytes) && file.commit();
    setLastError(file.lastError());
    return ok;
}

struct SafeBatch::State {
    std::vector<std::unique_ptr<Pending>> files;
    Progress progress;
    std::size_t placed = 0;
};

SafeBatch::SafeBatch(Progress progress) : state_(std::make_unique<State>())
{
    state_->progress = std::move(progress);
}

SafeBatch::~SafeBatch() = default;

bool SafeBatch::add(const std::string& path, std::string_view bytes, const SaveOptions& options)
{
    State& s = *state_;
    auto& file = *s.files.emplace_back(std::make_unique<Pending>());
    file.error = file.prepare(path, FileKind::data, options);
    if (!file.error) {
        step("write");
        file.error = file.write(bytes);
    }
    // Flushed and closed now, so that a batch of many files holds none open.
    if (!file.error && !file.inPlace)
        file.error = file.flush();
    if (file.error)
        file.drop();
    return file.error == 0;
}

bool SafeBatch::commit()
{
    State& s = *state_;
    bool ok = true;
    for (auto& file : s.files) {
        if (!file->error && !file->saved) {
            file->error = file->inPlace ? file->writeInPlace() : file->install();
            if (file->error)
                file->drop();
        }
        ++s.placed;
        if (s.progress)
            s.progress(s.placed, s.files.size());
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
    return index < state_->files.size() && state_->files[index]->saved;
}

int SafeBatch::unconfirmed(std::size_t index) const
{
    return saved(index) ? state_->files[index]->unconfirmed : 0;
}

FileIdentity SafeBatch::identity(std::size_t index) const
{
    return saved(index) ? state_->files[index]->identity : FileIdentity{};
}

int SafeBatch::errorNumberOf(std::size_t index) const
{
    if (index >= state_->files.size() || state_->files[index]->saved)
        return 0;
    return state_->files[index]->error;
}

std::string SafeBatch::lastErrorOf(std::size_t index) const
{
    if (index >= state_->files.size())
        return {};
    const Pending& file = *state_->files[index];
    if (file.saved)
        return unconfirmedText(file.unconfirmed);
    return file.error ? reasonText(file.error) : std::string();
}

bool isTempFileName(std::string_view name)
{
    return name.starts_with(kTempFilePrefix);
}

} // namespace ulv
