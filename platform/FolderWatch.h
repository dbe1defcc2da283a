#pragma once
// A watch over whole folders, for the editor to hear another program's
// change of any file in them: one watch per folder, whatever number of files
// it holds, and each change named by the folder's watch and the entry's name.
// A file outside the watched folders (what a link in one of them points to)
// can be watched on its own. The system's notices are read from one
// descriptor that the caller waits on (a socket notifier, poll); nothing is
// read until it asks.

#include <cstdint>
#include <string>
#include <vector>

namespace ulv {

class FolderWatch {
public:
    enum class Change {
        written,    // its bytes changed (a write, or the writer closed it)
        attributes, // its mode, owner, times or links changed
        added,      // made in the folder, or moved into it (a replace by rename)
        removed,    // deleted, or moved out of the folder
        gone,       // the watched folder or file itself was deleted or moved
        overflow,   // the system dropped notices: anything may have changed
    };
    struct Event {
        int watch = -1;    // what watchFolder or watchFile gave; -1 with overflow
        std::string entry; // the entry's name in the folder; empty for a file's or an overflow's
        Change change = Change::written;
    };

    // Opens the system's watch; available() says whether it could.
    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // False where the system has no such watch, or it could not be opened
    // (the user's limit of watch instances reached).
    bool available() const;
    // The descriptor that becomes readable when notices wait; -1 when not
    // available.
    std::intptr_t descriptor() const;

    // Watches the entries of `folder`; -1 when it cannot (lastSystemError()
    // says why). The same folder twice gives the same number.
    int watchFolder(const std::string& folder);
    // Watches one file, following links to what it points to; -1 when it
    // cannot (lastSystemError()). The same file twice gives the same number.
    int watchFile(const std::string& path);
    void unwatch(int watch);

    // The notices that wait, at most about `maxBytes` of them; none when
    // none wait (it never blocks).
    std::vector<Event> read(std::size_t maxBytes = 64 * 1024);

    // The names of the symbolic links in `folder`.
    static std::vector<std::string> linksIn(const std::string& folder);
    // Whether `path` is itself a symbolic link.
    static bool isLink(const std::string& path);

private:
    std::intptr_t handle_ = -1;
};

} // namespace ulv
