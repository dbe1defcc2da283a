/*
 * Moves the latest deletion recorded for a path back to where it was. restoreFromTrash resolves
 * the folder to its present absolute path, then has findLatest search the home trash and two
 * places at the top of the folder's file system, all three refining one shared Deletion. The
 * winner is renamed into the folder through its open handle, and its record is removed only after
 * that rename, so a failed restore leaves the record in place. Reasons for failure go through
 * setLastError.
 */
#include "platform/TrashRestore.h"

#include "platform/LastError.h"
#include "platform/SystemError.h"
#include "platform/posix/TrashPlaces.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv {
namespace {

using trash::dataHome;
using trash::joined;
using trash::parentOf;
using trash::topdirOf;

std::string percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the percent sign: in "%41" at i = 0, 2 < 3 holds and the
        // result is "A". A sequence cut short by the end of the text is kept as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string hex(text.substr(i + 1, 2));
            char* end = nullptr;
            const long byte = std::strtol(hex.c_str(), &end, 16);
            // strtol must have consumed both characters; otherwise the percent sign is copied
            // literally and the scan goes on with the next character.
            if (end == hex.c_str() + 2) {
                out += static_cast<char>(byte);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// One deletion that a trash records.
struct Deletion {
    std::string trash; // the trash folder
    std::string entry; // its name in files/ (and, with ".trashinfo", in info/)
    std::string date;  // DeletionDate, which orders as text
    int number = 1;    // the suffix moveToTrash added to a name taken: later deletions
};

// The suffix ".N" that moveToTrash gives a name already in the trash.
int suffixOf(const std::string& entry, const std::string& name)
{
    // For the name "a.txt", the entry "a.txt.2" gives 2 and plain "a.txt" gives 1.
    if (entry.size() <= name.size() + 1 || entry[name.size()] != '.')
        return 1;
    return std::atoi(entry.c_str() + name.size() + 1);
}

// The latest deletion from `recorded` (the Path value as moveToTrash writes
// it) in `trash` whose file is still there.
void findLatest(const std::string& trash, const std::string& recorded, const std::string& name, Deletion& latest)
{
    const std::string infoFolder = trash + "/info";
    DIR* info = ::opendir(infoFolder.c_str());
    if (!info)
        return;
    constexpr std::string_view kSuffix = ".trashinfo";
    while (const dirent* e = ::readdir(info)) {
        const std::string file = e->d_name;
        if (file.size() <= kSuffix.size() || file.compare(file.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        std::ifstream in(infoFolder + "/" + file);
        std::string line, path, date;
        while (std::getline(in, line)) {
            if (line.rfind("Path=", 0) == 0)
                path = percentDecoded(std::string_view(line).substr(5));
            else if (line.rfind("DeletionDate=", 0) == 0)
                date = line.substr(13);
        }
        if (path != recorded)
            continue;
        const std::string entry = file.substr(0, file.size() - kSuffix.size());
        struct stat st {};
        // lstat looks at the entry itself, so a trashed link counts even when its target is gone.
        // A record whose file has left files/ is skipped.
        if (::lstat((trash + "/files/" + entry).c_str(), &st) != 0)
            continue;
        const int number = suffixOf(entry, name);
        // Dates count whole seconds, so two deletions of one name can tie; the higher suffix then
        // wins, "a.txt.2" over "a.txt". On a full tie the one found first stays.
        if (latest.entry.empty() || date > latest.date || (date == latest.date && number > latest.number))
            latest = {trash, entry, date, number};
    }
    ::closedir(info);
}

RestoreOutcome fail(RestoreOutcome outcome, std::string reason)
{
    setLastError(std::move(reason));
    return outcome;
}

} // namespace

RestoreOutcome restoreFromTrash(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string folderPath = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const UniqueFd folderFd(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat folderStat {};
    if (!folderFd.ok() || ::fstat(folderFd.get(), &folderStat) != 0)
        return fail(RestoreOutcome::failed, reasonText(errno));

    // The folder's path as moveToTrash recorded it.
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folderFd.get());
    std::string folder(4096, '\0');
    const ssize_t length = ::readlink(link, folder.data(), folder.size());
    // readlink cuts a long path without an error, so a result that fills the whole buffer is
    // treated as a failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= folder.size() || folder[0] != '/')
        return fail(RestoreOutcome::failed, "a pasta do arquivo não tem caminho");
    folder.resize(static_cast<std::size_t>(length));
    const std::string original = joined(folder, name);

    Deletion latest;
    findLatest(joined(dataHome(), "Trash"), original, name, latest);
    const std::string topdir = topdirOf(folder, folderStat.st_dev);
    // Records below a top folder hold paths relative to it: with topdir "/mnt", "/mnt/d/f" is
    // looked up as "d/f". The root already ends in its slash, so only one character is dropped
    // there.
    const std::string relative = topdir == "/" ? original.substr(1) : original.substr(topdir.size() + 1);
    const std::string user = std::to_string(::getuid());
    findLatest(joined(topdir, ".Trash/" + user), relative, name, latest);
    findLatest(joined(topdir, ".Trash-" + user), relative, name, latest);
    if (latest.entry.empty())
        return fail(RestoreOutcome::notInTrash, "o arquivo não está mais na lixeira");

    const std::string from = latest.trash + "/files/" + latest.entry;
    struct stat st {};
    // This check comes before the rename because the plain renameat used as a fallback would
    // replace an existing file.
    if (::fstatat(folderFd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return fail(RestoreOutcome::occupied, reasonText(EEXIST));
    // The target is named from the open folder handle, so the file lands in the folder examined
    // above even if its path has changed since.
    if (::renameat2(AT_FDCWD, from.c_str(), folderFd.get(), name.c_str(), RENAME_NOREPLACE) != 0) {
        int error = errno;
        // A file system without the no-replace rename: looked at just above.
        if (error == EINVAL)
            error = ::renameat(AT_FDCWD, from.c_str(), folderFd.get(), name.c_str()) == 0 ? 0 : errno;
        // A file that appeared after the check above is reported as occupied too, and the trashed
        // one stays where it is.
        if (error == EEXIST)
            return fail(RestoreOutcome::occupied, reasonText(error));
        if (error)
            return fail(RestoreOutcome::failed, reasonText(error));
    }
    ::unlink((latest.trash + "/info/" + latest.entry + ".trashinfo").c_str());
    ::fsync(folderFd.get());
    clearLastError();
    return RestoreOutcome::restored;
}

} // namespace ulv
