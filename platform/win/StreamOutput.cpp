// Writing to a device or a pipe named as an output, on Windows: NUL, CON and
// named pipes (\\.\pipe\...) are no regular files.

#include "platform/StreamOutput.h"

#include "platform/SystemError.h"
#include "platform/win/Win.h"

#include <cerrno>

namespace ulv {

namespace {

// Whether `path` names a device or a pipe rather than a file or folder.
bool isDeviceName(const std::string& path)
{
    const HANDLE h = ::CreateFileW(win::wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = ::GetFileType(h);
    ::CloseHandle(h);
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

} // namespace

bool namesStandardOutput(const std::string& path)
{
    return path == "CONOUT$" || path == "con" || path == "CON";
}

bool namesSpecialFile(const std::string& path)
{
    return isDeviceName(path);
}

int openStreamOutput(const std::string& path, int& fd)
{
    fd = -1;
    const HANDLE h = ::CreateFileW(win::wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        return code == ERROR_PIPE_BUSY || code == ERROR_PIPE_NOT_CONNECTED ? kNoReader : win::errorOf(code);
    }
    const DWORD type = ::GetFileType(h);
    if (type == FILE_TYPE_DISK) {
        ::CloseHandle(h);
        return kRegularNow;
    }
    if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE) {
        ::CloseHandle(h);
        return kNotAFile;
    }
    fd = win::adopt(h, false);
    return fd < 0 ? EMFILE : 0;
}

} // namespace ulv
