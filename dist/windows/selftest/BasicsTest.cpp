// What the Windows backend will stand on, checked where the tests run (under
// wine here): files in binary mode keep their bytes, UTF-8 names reach the
// file system as UTF-16 and come back the same, GoogleTest's death tests work.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path scratch(const std::string& name)
{
    return fs::temp_directory_path() / fs::u8path(name);
}

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(WindowsBasics, BinaryFilesKeepTheirBytes)
{
    const std::string cases[] = {"a\nb\n", "a\r\nb", std::string("\x1a\0\xff\r", 4), "\xe9\xe7\xe3"};
    const fs::path path = scratch("ulv-basics.bin");
    for (const std::string& bytes : cases) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        EXPECT_EQ(readBytes(path), bytes);
        EXPECT_EQ(fs::file_size(path), bytes.size());
    }
    fs::remove(path);
}

TEST(WindowsBasics, Utf8NamesRoundTrip)
{
    const std::string names[] = {"Poção.txt", "Árvore dos Anões", "ItemEffect.h"};
    for (const std::string& name : names) {
        const fs::path path = scratch(name);
        std::ofstream(path, std::ios::binary) << "x";
        bool found = false;
        for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
            found = found || entry.path().filename().u8string() == reinterpret_cast<const char8_t*>(name.c_str());
        EXPECT_TRUE(found) << name;
        EXPECT_TRUE(fs::remove(path)) << name;
    }
}

TEST(WindowsBasicsDeathTest, AbortEndsTheProcess)
{
    EXPECT_DEATH(std::abort(), "");
}
