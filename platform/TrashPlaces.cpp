/*
 * Works out by text and stat calls where trash folders lie: the user's data folder, and the
 * highest folder reached from a given one without leaving its device.
 */
#include "platform/posix/TrashPlaces.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv::trash {

std::string parentOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    // "/a/b" gives "/a", while "/a" and a name without a slash give "/", so repeated calls end at
    // the root.
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string dataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : "/";
    }
    return joined(home, ".local/share");
}

std::string topdirOf(const std::string& folder, dev_t device)
{
    std::string top = folder;
    while (top != "/") {
        const std::string up = parentOf(top);
        struct stat st {};
        // A parent on another device means that `top` is where this file system is mounted.
        if (::stat(up.c_str(), &st) != 0 || st.st_dev != device)
            break;
        top = up;
    }
    return top;
}

} // namespace ulv::trash
