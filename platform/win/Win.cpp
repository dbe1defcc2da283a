/*
 * Bridges the byte strings and descriptors used inside the program to the UTF-16 paths, handles
 * and error codes of the Windows API. A name relative to a folder passes from pathAt through
 * pathOf, which asks the system for the folder's path, then through joined and wide. narrowName
 * goes the other way and tests its result against the same UTF-8 check that wide applies, so a
 * change to one must be matched in the other. No function here keeps state between calls.
 */
#include "platform/win/Win.h"

#include "platform/CodePage.h"
#include "platform/SafeSave.h"
#include "platform/SystemError.h"

#include <aclapi.h>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <memory>
#include <sddl.h>
#include <vector>

namespace ulv::win {

namespace {

std::wstring fromUtf8(std::string_view utf8)
{
    // The API fails on a length of 0, so empty text has to leave early.
    if (utf8.empty())
        return {};
    // The first call measures, the second fills. The length is passed explicitly, so no terminator
    // is counted.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// Whether `bytes` are whole, well-formed UTF-8 (no overlong forms, no
// surrogates), as the API reads UTF-8.
bool strictUtf8(std::string_view bytes)
{
    // Empty input is accepted before the call, whose 0 would otherwise read as malformed.
    return bytes.empty() || ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                                  static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

// One name of a path: UTF-8 when it is, Windows-1252 bytes otherwise.
std::wstring wideComponent(std::string_view bytes)
{
    return strictUtf8(bytes) ? fromUtf8(bytes) : fromUtf8(cp1252ToUtf8(bytes));
}

} // namespace

std::wstring wide(std::string_view path)
{
    // Encoding is chosen between separators, so a UTF-8 folder and a Windows-1252 file name can
    // share one path. Separators are copied as they stand, and "a//b" keeps its empty middle name.
    std::wstring out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find_first_of("/\\", start);
        out += wideComponent(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return out;
        out += path[end] == '/' ? L'/' : L'\\';
        start = end + 1;
    }
}

std::string narrow(std::wstring_view utf16)
{
    if (utf16.empty())
        return {};
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr,
                              nullptr);
    return out;
}

std::string narrowName(std::wstring_view utf16)
{
    std::string utf8 = narrow(utf16);
    std::string bytes = utf8ToCp1252(utf8);
    // The first test catches characters the code page lacks, the second bytes that `wide` would
    // take for UTF-8. "Ã©" is C3 A9 in Windows-1252, which reads as "é", so its UTF-8 form is
    // returned.
    if (cp1252ToUtf8(bytes) != utf8 || strictUtf8(bytes))
        return utf8;
    return bytes;
}

HANDLE handleOf(int fd)
{
    if (fd < 0)
        return INVALID_HANDLE_VALUE;
    // The descriptor keeps ownership: the caller must not close this handle.
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

int adopt(HANDLE handle, bool readOnly)
{
    // Windows calls differ in their failure value, so both are refused.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        return -1;
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), readOnly ? _O_RDONLY : 0);
    // A failed _open_osfhandle leaves the handle with the caller. Closing it here means that
    // ownership is given up on either outcome.
    if (fd < 0) {
        ::CloseHandle(handle);
        return -1;
    }
    ::_setmode(fd, _O_BINARY);
    return fd;
}

int errorOf(DWORD code)
{
    // Several codes share one number, so the original cannot be recovered from the result. A code
    // without a case becomes EIO.
    switch (code) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_UNABLE_TO_REMOVE_REPLACED: return kOpenElsewhere;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW: return ENAMETOOLONG;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION: return EINVAL;
    case ERROR_BUSY:
    case ERROR_DIR_NOT_EMPTY: return EBUSY;
    default: return EIO;
    }
}

std::string pathOf(int folderFd)
{
    if (folderFd == kCurrentFolder)
        return ".";
    const HANDLE h = handleOf(folderFd);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0)
            return {};
        // On success n leaves out the terminator; when the buffer is too small it counts it. A
        // path of 300 characters first gives 301, the buffer grows to 302, and the second call
        // gives 300.
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(n + 1);
    }
    // The UNC form is tested first because it also begins with the shorter prefix.
    // \\?\UNC\server\share becomes \\server\share.
    if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0)
        buffer = L"\\\\" + buffer.substr(8);
    else if (buffer.rfind(L"\\\\?\\", 0) == 0)
        buffer.erase(0, 4);
    std::string path = narrow(buffer);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

std::string joined(const std::string& folder, const std::string& name)
{
    // The bare name is already relative to the current folder.
    if (folder.empty() || folder == ".")
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::wstring pathAt(int folderFd, const std::string& name)
{
    // A second character ':' is enough, whatever follows it.
    const bool absolute = (name.size() > 1 && name[1] == ':') || (!name.empty() && (name[0] == '/' || name[0] == '\\'));
    if (folderFd == kCurrentFolder || absolute)
        return wide(name);
    return wide(joined(pathOf(folderFd), name));
}

HANDLE openEntry(const std::wstring& path, DWORD access)
{
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. The caller closes the
    // handle.
    return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool isReparsePoint(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so it must be ruled out before the flag is
    // tested.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool hasTrustedOwner(HANDLE entry)
{
    // `owner` points into `descriptor`, which is therefore freed after the last comparison.
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(entry, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                          &descriptor) != ERROR_SUCCESS)
        return false;
    bool trusted = ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || ::IsWellKnownSid(owner, WinLocalSystemSid);
    HANDLE token = nullptr;
    if (!trusted && ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        // The call with no buffer fails by design and reports the size needed. If either query
        // fails, the answer stays false.
        DWORD size = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<unsigned char> user(size);
        if (size && ::GetTokenInformation(token, TokenUser, user.data(), size, &size))
            trusted = ::EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
        ::CloseHandle(token);
    }
    ::LocalFree(descriptor);
    return trusted;
}

void unixTime(std::int64_t ticks, std::int64_t& seconds, std::int64_t& nanoseconds)
{
    constexpr std::int64_t kTicksTo1970 = 116444736000000000LL;
    const std::int64_t since = ticks - kTicksTo1970;
    seconds = since / 10000000;
    nanoseconds = (since % 10000000) * 100;
    // Division truncates toward zero, so times before 1970 need a borrow. One tick before gives 0
    // s and -100 ns, which becomes -1 s and 999999900 ns.
    if (nanoseconds < 0) {
        nanoseconds += 1000000000;
        --seconds;
    }
}

} // namespace ulv::win
