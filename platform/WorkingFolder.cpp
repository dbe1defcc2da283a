/*
 * Locks through one held folder handle and keeps the error text of the latest attempt until it is
 * taken or close() clears it.
 */
#include "platform/WorkingFolder.h"

#include <utility>

namespace ulv {

std::unique_ptr<FolderLock> WorkingFolder::lock(const std::string& path, const LockWait& wait, int written)
{
    const int working = folder_.fd(workingFolderOf(path));
    auto lock = written < 0 ? std::make_unique<FolderLock>(working, wait)
                            : std::make_unique<FolderLock>(std::vector<int>{working, written}, wait);
    refusal_ = lock->lastError();
    return lock;
}

std::string WorkingFolder::takeRefusal()
{
    // The exchange empties the stored text, so a second call returns nothing.
    return std::exchange(refusal_, {});
}

void WorkingFolder::close()
{
    folder_.close();
    refusal_.clear();
}

} // namespace ulv
