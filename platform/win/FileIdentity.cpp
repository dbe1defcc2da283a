// A file's identity on Windows: the volume's serial number and the file's
// id, its size, its last write time and its change time (which, as on
// Linux, whoever changes the file cannot set back).

#include "platform/FileIdentity.h"

#include "platform/OwnLinks.h"
#include "platform/win/Win.h"

#include <cstring>

namespace ulv {

bool differsInChangeTimeOnly(const FileIdentity& a, const FileIdentity& b)
{
    FileIdentity sameTime = b;
    sameTime.changedSeconds = a.changedSeconds;
    sameTime.changedNanoseconds = a.changedNanoseconds;
    return a != b && a == sameTime;
}

namespace {

FileIdentity identityOf(HANDLE h)
{
    FILE_ID_INFO ids{};
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) ||
        !::GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard))
        return {};
    FileIdentity id;
    id.exists = true;
    if (::GetFileInformationByHandleEx(h, FileIdInfo, &ids, sizeof ids)) {
        std::uint64_t low = 0, high = 0;
        static_assert(sizeof ids.FileId.Identifier == 16);
        std::memcpy(&low, ids.FileId.Identifier, 8);
        std::memcpy(&high, ids.FileId.Identifier + 8, 8);
        id.device = ids.VolumeSerialNumber;
        // NTFS's ids fit in 64 bits; ReFS's wider ones are folded in.
        id.inode = low ^ (high * 0x9E3779B97F4A7C15ULL);
    } else {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!::GetFileInformationByHandle(h, &info))
            return {};
        id.device = info.dwVolumeSerialNumber;
        id.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    }
    id.size = standard.EndOfFile.QuadPart;
    win::unixTime(basic.LastWriteTime.QuadPart, id.modifiedSeconds, id.modifiedNanoseconds);
    win::unixTime(basic.ChangeTime.QuadPart, id.changedSeconds, id.changedNanoseconds);
    return id;
}

FileIdentity identityAt(const std::wstring& path, DWORD flags)
{
    const HANDLE h =
        ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    FileIdentity id = identityOf(h);
    ::CloseHandle(h);
    return id;
}

} // namespace

FileIdentity fileIdentity(const std::string& path)
{
    return identityAt(win::wide(path), 0);
}

FileIdentity fileIdentityAt(int folderFd, const std::string& name)
{
    const std::wstring path = win::pathAt(folderFd, name);
    if (!win::isReparsePoint(path))
        return identityAt(path, 0);
    // Only a link that may be followed is looked through; another's, or
    // one that leads nowhere, is what is there.
    UniqueFd fd;
    if (openFollowingOwnLinks(folderFd, name, OpenAs::entry, fd) != 0)
        return identityAt(path, FILE_FLAG_OPEN_REPARSE_POINT);
    return fileIdentity(fd.get());
}

FileIdentity fileIdentity(int fd)
{
    const HANDLE h = win::handleOf(fd);
    return h == INVALID_HANDLE_VALUE ? FileIdentity{} : identityOf(h);
}

} // namespace ulv
