// Old copies on Windows: a file written over keeps its old bytes beside it
// until the new ones are on disk.

#include "platform/OldCopy.h"

#include "platform/FileBytes.h"
#include "platform/UniqueFd.h"
#include "platform/win/Win.h"

#include <cerrno>

namespace ulv {

namespace {

// Whether the entry at `path` may be an old copy of ours: a file of its own
// (one link), no link or folder.
bool ownCopy(const std::wstring& path)
{
    const HANDLE h = win::openEntry(path, FILE_READ_ATTRIBUTES);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool own = ::GetFileInformationByHandle(h, &info) &&
                     !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
                     info.nNumberOfLinks == 1;
    ::CloseHandle(h);
    return own;
}

} // namespace

bool isOwnOldCopy(int folderFd, const std::string& copyName, const std::string&)
{
    return ownCopy(win::pathAt(folderFd, copyName));
}

std::string findOldCopy(int folderFd, const std::string& fileName)
{
    for (int n = 0; n < kOldCopyNames; ++n) {
        const std::string copy = oldCopyName(fileName, n);
        if (isOwnOldCopy(folderFd, copy, fileName))
            return copy;
    }
    return {};
}

int keepOldCopy(int folderFd, const std::string& name, int fileFd, std::string& copy)
{
    copy.clear();
    for (int n = 0; n < kOldCopyNames; ++n) {
        const std::string candidate = oldCopyName(name, n);
        const std::wstring path = win::pathAt(folderFd, candidate);
        if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            // What an interrupted save left: its old bytes are the last
            // whole version, and this save's are not.
            if (ownCopy(path)) {
                copy = candidate;
                return 0;
            }
            continue;
        }
        const HANDLE h =
            ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS)
            continue;
        if (h == INVALID_HANDLE_VALUE)
            return win::lastError();
        UniqueFd out(win::adopt(h, false));
        const HANDLE file = win::handleOf(fileFd);
        int e = 0;
        char buffer[1 << 16];
        for (LONGLONG at = 0; !e;) {
            OVERLAPPED where{};
            where.Offset = static_cast<DWORD>(at);
            where.OffsetHigh = static_cast<DWORD>(at >> 32);
            DWORD got = 0;
            if (!::ReadFile(file, buffer, sizeof buffer, &got, &where) && ::GetLastError() != ERROR_HANDLE_EOF)
                e = win::lastError();
            if (e || got == 0)
                break;
            e = writeAll(out.get(), std::string_view(buffer, got));
            at += got;
        }
        if (!e && !::FlushFileBuffers(win::handleOf(out.get())))
            e = win::lastError();
        if (const int closed = out.close(); closed && !e)
            e = closed;
        if (e) {
            ::DeleteFileW(path.c_str());
            return e;
        }
        copy = candidate;
        return 0;
    }
    return EEXIST;
}

void dropOldCopy(int folderFd, const std::string& copy)
{
    ::DeleteFileW(win::pathAt(folderFd, copy).c_str());
}

} // namespace ulv
