// Windows has no watch here yet: available() is false, and the editor
// watches its files through Qt's own watcher there. ReadDirectoryChangesW
// gives what this needs (a folder's entries by name, overlapped on an event
// handle the caller waits on); until it is written, every call reports that
// nothing can be watched.

#include "platform/FolderWatch.h"

#include "platform/LastError.h"

namespace ulv {

FolderWatch::FolderWatch() = default;
FolderWatch::~FolderWatch() = default;

bool FolderWatch::available() const
{
    return false;
}

std::intptr_t FolderWatch::descriptor() const
{
    return -1;
}

int FolderWatch::watchFolder(const std::string&)
{
    setLastError("observação de pastas indisponível neste sistema");
    return -1;
}

int FolderWatch::watchFile(const std::string&)
{
    setLastError("observação de pastas indisponível neste sistema");
    return -1;
}

void FolderWatch::unwatch(int) {}

std::vector<FolderWatch::Event> FolderWatch::read(std::size_t)
{
    return {};
}

std::vector<std::string> FolderWatch::linksIn(const std::string&)
{
    return {};
}

bool FolderWatch::isLink(const std::string&)
{
    return false;
}

} // namespace ulv
