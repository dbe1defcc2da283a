// Whole-file reads and writes on Windows handles: every file in binary
// mode, names in UTF-16 at the API.

#include "platform/FileBytes.h"

#include "platform/LastError.h"
#include "platform/OwnLinks.h"
#include "platform/SafeSave.h"
#include "platform/SystemError.h"
#include "platform/UniqueFd.h"
#include "platform/win/Win.h"

#include <algorithm>
#include <cerrno>
#include <random>

namespace ulv {

// Loops because one read may give fewer bytes than asked, as on a pipe. Reaching the end early is
// still success, so callers must compare `got` with what they wanted. On failure the reason is in
// errno, and `got` counts the bytes already stored.
bool readUpTo(int fd, char* bytes, std::size_t limit, std::size_t& got)
{
    got = 0;
    const HANDLE h = win::handleOf(fd);
    while (got < limit) {
        DWORD n = 0;
        // A DWORD holds 32 bits: a remainder of exactly 4 GiB would be cast to 0 and the empty
        // read taken for the end of the file. Capped at 1 GiB, it takes four reads.
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(limit - got, 1u << 30));
        if (!::ReadFile(h, bytes + got, ask, &n, nullptr)) {
            const DWORD code = ::GetLastError();
            // A pipe whose writer has closed it reports an error rather than zero bytes; here that
            // is the normal end of the data.
            if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF)
                break;
            errno = win::errorOf(code);
            return false;
        }
        if (n == 0)
            break;
        got += n;
    }
    return true;
}

// Returns the error number itself and leaves errno alone, unlike readUpTo. Empty input gives 0
// without a call to the system.
int writeAll(int fd, std::string_view bytes)
{
    const HANDLE h = win::handleOf(fd);
    while (!bytes.empty()) {
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(h, bytes.data(), ask, &n, nullptr))
            return win::lastError();
        // A write that succeeds with nothing written would otherwise repeat forever.
        if (n == 0)
            return EIO;
        bytes.remove_prefix(n);
    }
    return 0;
}

namespace {

// The size of a file found by `attributes`, or -1 with lastSystemError() set.
long long sizeOf(const WIN32_FILE_ATTRIBUTE_DATA* attributes, int error)
{
    // The error is tested first because `attributes` is null whenever one is passed in.
    if (!error && (attributes->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        error = EISDIR;
    if (error) {
        setLastErrorNumber(error);
        return -1;
    }
    clearLastError();
    // Widened before the shift, since a 32-bit value cannot be shifted by 32. A high part of 1 and
    // a low part of 5 give 4294967301.
    return (static_cast<long long>(attributes->nFileSizeHigh) << 32) | attributes->nFileSizeLow;
}

long long sizeAt(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes))
        return sizeOf(nullptr, win::lastError());
    // The attributes read so far describe the link itself. Opening without
    // FILE_FLAG_OPEN_REPARSE_POINT goes through it, and FILE_FLAG_BACKUP_SEMANTICS lets a folder
    // be opened too, so that sizeOf can answer EISDIR for it.
    if (attributes.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // The size of what a link leads to.
        const HANDLE h =
            ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return sizeOf(nullptr, win::lastError());
        BY_HANDLE_FILE_INFORMATION info{};
        const bool got = ::GetFileInformationByHandle(h, &info);
        // Taken before CloseHandle, which may overwrite the thread's last error.
        const int e = got ? 0 : win::lastError();
        ::CloseHandle(h);
        if (!got)
            return sizeOf(nullptr, e);
        attributes.dwFileAttributes = info.dwFileAttributes;
        attributes.nFileSizeHigh = info.nFileSizeHigh;
        attributes.nFileSizeLow = info.nFileSizeLow;
    }
    return sizeOf(&attributes, 0);
}

} // namespace

long long readableFileSize(const std::string& path)
{
    return sizeAt(win::wide(path));
}

long long readableFileSizeAt(int folderFd, const std::string& name)
{
    const std::wstring path = win::pathAt(folderFd, name);
    if (win::isReparsePoint(path)) {
        UniqueFd fd;
        // The handle only tells whether the link may be followed; it closes with this block, and
        // the size is then read by path.
        if (const int e = openFollowingOwnLinks(folderFd, name, OpenAs::readingNow, fd)) {
            setLastErrorNumber(e);
            return -1;
        }
    }
    return sizeAt(path);
}

// On success the caller owns the descriptor returned and must close it. On failure the result is
// -1 and `size` keeps its old value.
int openRegularFile(const std::string& path, std::size_t& size)
{
    UniqueFd fd;
    if (const int e = openFollowingOwnLinks(kCurrentFolder, path, OpenAs::readingNow, fd)) {
        setLastErrorNumber(e);
        return -1;
    }
    FILE_STANDARD_INFO standard{};
    int e = 0;
    if (!::GetFileInformationByHandleEx(win::handleOf(fd.get()), FileStandardInfo, &standard, sizeof standard))
        e = win::lastError();
    else if (standard.Directory)
        e = EISDIR;
    else if (::GetFileType(win::handleOf(fd.get())) != FILE_TYPE_DISK)
        e = kNotAFile;
    if (e) {
        setLastErrorNumber(e);
        return -1;
    }
    clearLastError();
    size = static_cast<std::size_t>(standard.EndOfFile.QuadPart);
    return fd.release();
}

std::optional<FileIdentity> readExactFile(const std::string& path, void* bytes, std::size_t size)
{
    return readExactFileAt(kCurrentFolder, path, bytes, size);
}

std::optional<FileIdentity> readExactFileAt(int folderFd, const std::string& name, void* bytes, std::size_t size)
{
    UniqueFd fd;
    if (const int e = openFollowingOwnLinks(folderFd, name, OpenAs::readingNow, fd)) {
        setLastErrorNumber(e);
        return std::nullopt;
    }
    const FileIdentity identity = fileIdentity(fd.get());
    std::size_t got = 0;
    // The size is compared before reading, so a file of another length leaves the buffer
    // untouched. One that shrinks during the read is caught by the count afterwards, when the
    // buffer may already be partly filled.
    int e = identity.size != static_cast<std::int64_t>(size) ? kWrongSize : 0;
    if (!e && !readUpTo(fd.get(), static_cast<char*>(bytes), size, got))
        e = errno;
    else if (!e && got != size)
        e = kWrongSize;
    fd.reset();
    if (e) {
        setLastErrorNumber(e);
        return std::nullopt;
    }
    clearLastError();
    return identity;
}

bool removeFile(const std::string& path)
{
    if (!::DeleteFileW(win::wide(path).c_str())) {
        setLastErrorNumber(win::lastError());
        return false;
    }
    clearLastError();
    return true;
}

// Returns the path of the closed file, or an empty string on failure, without setting
// lastSystemError(). The caller removes the file.
std::string writeTemporaryFile(std::string_view prefix, std::string_view bytes)
{
    wchar_t folder[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
    // For a buffer that is too small the call returns the length it needs, so a large result is a
    // failure as well.
    if (n == 0 || n > MAX_PATH)
        return {};
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int tries = 0; tries < 100; ++tries) {
        std::string name(prefix);
        for (int i = 0; i < 6; ++i)
            name += kLetters[random() % (sizeof kLetters - 1)];
        const std::string path = win::narrow(folder) + name;
        // CREATE_NEW refuses a name that exists, so no other file is ever overwritten.
        const HANDLE h = ::CreateFileW(win::wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // Only a taken name is worth another try; other errors, such as a folder that cannot
            // be written, would recur.
            if (::GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return {};
        }
        UniqueFd fd(win::adopt(h, false));
        if (!fd.ok() || writeAll(fd.get(), bytes) != 0) {
            // The file was opened without sharing, so it cannot be deleted until this handle is
            // closed.
            fd.reset();
            removeTemporaryFile(path);
            return {};
        }
        return path;
    }
    return {};
}

void removeTemporaryFile(const std::string& path)
{
    ::DeleteFileW(win::wide(path).c_str());
}

} // namespace ulv
