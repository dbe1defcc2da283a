#pragma once
// The few POSIX calls the tests make to set up their fixtures (a fresh
// folder, an environment variable), given to the tests' Windows build,
// which includes this ahead of every test file.

#include <cstdlib>
#include <random>
#include <string>
#include <windows.h>

inline int setenv(const char* name, const char* value, int overwrite)
{
    if (!overwrite && std::getenv(name))
        return 0;
    ::SetEnvironmentVariableA(name, value);
    return ::_putenv_s(name, value);
}

// A path's own characters (std::filesystem::path::c_str()) are wide here.
inline int setenv(const char* name, const wchar_t* value, int overwrite)
{
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, value, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, value, -1, narrow.data(), n, nullptr, nullptr);
    return setenv(name, narrow.c_str(), overwrite);
}

inline int unsetenv(const char* name)
{
    ::SetEnvironmentVariableA(name, nullptr);
    return ::_putenv_s(name, "");
}

// Replaces the template's trailing XXXXXX and makes the folder.
inline char* mkdtemp(char* pattern)
{
    std::string path(pattern);
    if (path.size() < 6 || path.compare(path.size() - 6, 6, "XXXXXX") != 0)
        return nullptr;
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int tries = 0; tries < 100; ++tries) {
        for (std::size_t i = path.size() - 6; i < path.size(); ++i)
            path[i] = kLetters[random() % (sizeof kLetters - 1)];
        if (::CreateDirectoryA(path.c_str(), nullptr)) {
            path.copy(pattern, path.size());
            return pattern;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            return nullptr;
    }
    return nullptr;
}
