#pragma once
// Shared by the fuzz targets: a scratch working folder that each process
// enters once, small file helpers, and a check that stops the fuzzer with a
// message when a property of the code under test does not hold.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>

#define FUZZ_CHECK(condition)                                                              \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

namespace fuzz {

// A fresh temporary folder that becomes the current folder for the whole
// run, removed when the fuzzer exits normally.
inline void enterScratchFolder()
{
    static bool entered = false;
    if (entered)
        return;
    entered = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "ulv-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    static std::filesystem::path folder = pattern;
    std::filesystem::current_path(folder);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::current_path(folder.parent_path(), ec);
        std::filesystem::remove_all(folder, ec);
    });
}

inline void writeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(out.good());
}

inline bool readFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

} // namespace fuzz
