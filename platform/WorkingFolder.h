#pragma once
// The working folder of a store's path (see workingFolderOf), opened once,
// and its lock: what every store takes for its check and its write together.

#include "platform/FolderLock.h"
#include "platform/HeldFolder.h"

#include <memory>
#include <string>

namespace ulv {

class WorkingFolder {
public:
    // Takes the lock of the working folder of `path` for as long as the
    // result lives (see FolderLock). The folder is opened on the first call,
    // or again for another path; one that cannot be opened is written
    // unlocked, as FolderLock does. When `wait` gives up, refusal() says why.
    // `written`, when given, is the handle of a folder reached through the
    // working folder (npc/), locked with it (see FolderLock).
    std::unique_ptr<FolderLock> lock(const std::string& path, const LockWait& wait = {}, int written = -1);
    // Why the last lock gave up, naming the holder; empty when it did not.
    const std::string& refusal() const { return refusal_; }
    // The refusal, handed to the one operation it stops, and forgotten.
    std::string takeRefusal();
    // Drops the handle and the refusal: the next lock opens the folder anew
    // (a new Load sees the folder that is there now).
    void close();

private:
    HeldFolder folder_;
    std::string refusal_;
};

} // namespace ulv
