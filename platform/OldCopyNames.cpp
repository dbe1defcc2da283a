// The names of old copies and the words about them, the same on every system.

#include "platform/OldCopy.h"

namespace ulv {

// The number goes after the name: "a.txt" with n = 2 gives ".ulvold-a.txt.ulvold-2", with n = 0
// just ".ulvold-a.txt".
std::string oldCopyName(const std::string& name, int n)
{
    std::string copy = std::string(kOldCopyPrefix) + name;
    if (n > 0)
        copy += std::string(kOldCopyPrefix) + std::to_string(n);
    return copy;
}

bool isOldCopyName(std::string_view name)
{
    return name.starts_with(kOldCopyPrefix);
}

// Call it only with a name isOldCopyName accepts: substr throws std::out_of_range on one shorter
// than the prefix.
std::string fileOfOldCopy(std::string_view copyName)
{
    std::string_view name = copyName.substr(kOldCopyPrefix.size());
    const auto at = name.rfind(kOldCopyPrefix);
    // A match at 0 would leave an empty name, so ".ulvold-.ulvold-3" gives ".ulvold-3".
    if (at != std::string_view::npos && at > 0) {
        const std::string_view number = name.substr(at + kOldCopyPrefix.size());
        // One or two digits only, so that std::stoi below can neither throw nor overflow.
        const bool digits =
            !number.empty() && number.size() <= 2 && number.find_first_not_of("0123456789") == std::string_view::npos;
        // A number outside 1 to 15 stays part of the name: ".ulvold-a.ulvold-16" gives
        // "a.ulvold-16".
        if (digits && std::stoi(std::string(number)) > 0 && std::stoi(std::string(number)) < kOldCopyNames)
            name = name.substr(0, at);
    }
    return std::string(name);
}

std::string interruptedSaveText(const std::string& folder, const std::string& name, const std::string& copy)
{
    return "A gravação de " + folder + name + " foi interrompida: a versão anterior está em " + folder +
           (copy.empty() ? oldCopyName(name) : copy) + ".";
}

} // namespace ulv
