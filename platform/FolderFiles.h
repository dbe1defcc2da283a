#pragma once
// The files of a held folder (see HeldFolder.h) by their names in it: the
// small reads, looks and removals a store of one file per record needs,
// each with the fewest system calls, since a folder of twenty thousand
// files pays for every one.

#include "platform/FileIdentity.h"

#include <cstddef>
#include <string>

namespace ulv {

// The longest file name the file system of the folder `folderFd` takes.
std::size_t longestNameIn(int folderFd);

// Reads at most `bytes.size()` bytes of `name` in the folder `folderFd`
// with one open, one look (only when `identity` is asked for) and one read,
// following only the links of the user or root (see OwnLinks.h): 0, with
// `bytes` cut to what was read and `identity` set; else `bytes` empty and
// why (the system's error number, kNotAFile for something not a regular
// file, kForeignLink). A named pipe in a file's place does not block.
int readFileInFolder(int folderFd, const std::string& name, std::string& bytes, FileIdentity* identity = nullptr);

// Whether anything at all is at `name` in the folder, a link itself
// included, whatever it leads to.
bool anythingAt(int folderFd, const std::string& name);

// Removes `name` from the folder (a link itself, never what it leads to):
// 0, or the system's error number.
int removeFromFolder(int folderFd, const std::string& name);

// Whether the path leads to anything, its links followed.
bool pathExists(const std::string& path);

} // namespace ulv
