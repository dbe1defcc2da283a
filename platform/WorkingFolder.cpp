#include "platform/WorkingFolder.h"

#include <utility>

namespace ulv {

std::unique_ptr<FolderLock> WorkingFolder::lock(const std::string& path, const LockWait& wait)
{
    auto lock = std::make_unique<FolderLock>(folder_.fd(workingFolderOf(path)), wait);
    refusal_ = lock->lastError();
    return lock;
}

std::string WorkingFolder::takeRefusal()
{
    return std::exchange(refusal_, {});
}

void WorkingFolder::close()
{
    folder_.close();
    refusal_.clear();
}

} // namespace ulv
