#pragma once
// What the Windows backend's files share: names as bytes inside (UTF-8, or
// Windows-1252 for the creature files) and UTF-16 at the API, descriptors
// that own a Windows handle, Windows' error codes as the error numbers the
// rest of the system knows, and the paths that folder handles stand for.

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace ulv::win {

// A path for the API, name by name: a name that is whole UTF-8 is read as
// UTF-8 (the folders the user or the system gives), any other as
// Windows-1252 bytes, as the ANSI API reads them (the creature files, named
// by their records' names, as the game server and older editors made them).
std::wstring wide(std::string_view path);
// A path of the API as UTF-8.
std::string narrow(std::wstring_view utf16);
// A name a folder listing gives, so that `wide` gives it back: its
// Windows-1252 bytes where they are not whole UTF-8 (Ação: 41 E7 E3 6F),
// its UTF-8 otherwise (ASCII, names outside the code page, and those whose
// Windows-1252 bytes would read as UTF-8).
std::string narrowName(std::wstring_view utf16);

// The handle a descriptor owns; INVALID_HANDLE_VALUE for none.
HANDLE handleOf(int fd);
// A descriptor that owns `handle` and closes it; -1 (and the handle closed)
// when none can be made.
int adopt(HANDLE handle, bool readOnly);

// The error number (errno's values, or SystemError.h's own) for a Windows
// error code.
int errorOf(DWORD code);
inline int lastError()
{
    return errorOf(::GetLastError());
}

// The path of a folder handle (none: the current folder), with '/' between
// its names and without the "\\?\" prefix; empty when it cannot be told.
std::string pathOf(int folderFd);
// `name` in the folder `folderFd` (kCurrentFolder: the current one), as a
// path for the API; an absolute name stands for itself.
std::wstring pathAt(int folderFd, const std::string& name);
std::string joined(const std::string& folder, const std::string& name);

// Opens a file or folder without following a reparse point at its end.
HANDLE openEntry(const std::wstring& path, DWORD access);
// Whether the entry that `path` names is a reparse point (a symbolic link
// or a junction); false also when there is nothing there.
bool isReparsePoint(const std::wstring& path);
// Whether the owner of the entry the handle holds is this process's user,
// the Administrators or SYSTEM: the only owners whose reparse points are
// followed.
bool hasTrustedOwner(HANDLE entry);

// The seconds and nanoseconds since 1970 of a Windows time (100 ns since 1601).
void unixTime(std::int64_t ticks, std::int64_t& seconds, std::int64_t& nanoseconds);

} // namespace ulv::win
