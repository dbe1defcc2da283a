#pragma once
// A fresh temporary working folder that the test enters on construction and
// leaves (and removes) on destruction, so every store sees its own files.
// Beside it, a data folder of its own ($XDG_DATA_HOME) holds the desktop's
// trash, so that a creature deleted by a test never reaches the user's trash.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>

class WorkDir {
public:
    WorkDir() : previous_(std::filesystem::current_path())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ulv-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        dataHome_ = path_.string() + ".data";
        std::filesystem::create_directory(dataHome_);
        if (const char* value = std::getenv("XDG_DATA_HOME"))
            previousDataHome_ = value;
        ::setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
        std::filesystem::current_path(path_);
    }
    ~WorkDir()
    {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        if (previousDataHome_)
            ::setenv("XDG_DATA_HOME", previousDataHome_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(dataHome_, ec);
        // Leave nothing read-only behind that would stop the removal.
        for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The desktop's trash of the test.
    std::filesystem::path trash() const { return dataHome_ / "Trash"; }

    static void write(const std::filesystem::path& file, std::string_view bytes)
    {
        if (file.has_parent_path())
            std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string read(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
    std::filesystem::path dataHome_;
    std::optional<std::string> previousDataHome_;
};
