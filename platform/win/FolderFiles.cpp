// Files looked up in a held folder, on Windows.

#include "platform/FolderFiles.h"

#include "platform/FileBytes.h"
#include "platform/OwnLinks.h"
#include "platform/SystemError.h"
#include "platform/UniqueFd.h"
#include "platform/win/Win.h"

#include <cerrno>

namespace ulv {

// Reads, probes and deletes files by name in a folder given by descriptor; pathExists takes a bare
// path instead. Reading and removing return 0 or an error number, and a failed read leaves the
// bytes empty.
std::size_t longestNameIn(int)
{
    // NTFS, FAT and exFAT allow 255 UTF-16 units; a UTF-8 name of 255 bytes
    // always fits.
    return 255;
}

// The size of `bytes` on entry caps the one read: with 4096 bytes asked of a 100-byte file, `got`
// is 100 and the string shrinks to 100.
int readFileInFolder(int folderFd, const std::string& name, std::string& bytes, FileIdentity* identity)
{
    UniqueFd file;
    if (const int e = openFollowingOwnLinks(folderFd, name, OpenAs::readingNow, file)) {
        bytes.clear();
        return e;
    }
    const HANDLE h = win::handleOf(file.get());
    FILE_STANDARD_INFO standard{};
    int e = 0;
    if (!::GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard))
        e = win::lastError();
    else if (standard.Directory)
        e = EISDIR;
    else if (::GetFileType(h) != FILE_TYPE_DISK)
        e = kNotAFile;
    if (e) {
        bytes.clear();
        return e;
    }
    if (identity)
        *identity = fileIdentity(file.get());
    DWORD got = 0;
    if (!::ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) {
        bytes.clear();
        return win::lastError();
    }
    bytes.resize(got);
    return 0;
}

bool anythingAt(int folderFd, const std::string& name)
{
    return ::GetFileAttributesW(win::pathAt(folderFd, name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int removeFromFolder(int folderFd, const std::string& name)
{
    // On a symbolic link this deletes the link, not its target.
    return ::DeleteFileW(win::pathAt(folderFd, name).c_str()) ? 0 : win::lastError();
}

bool pathExists(const std::string& path)
{
    return ::GetFileAttributesW(win::wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace ulv
