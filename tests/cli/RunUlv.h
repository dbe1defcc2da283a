#pragma once
// Runs the real `ulv` executable (its path is ULV_EXE, set by the build) in the
// current folder and collects its exit status and both output streams.

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct UlvResult {
    int status = -1; // the exit status, or minus the signal that ended it
    std::string out;
    std::string err;
};

namespace run_ulv_detail {

// A fresh empty file in the system's temporary folder, outside the test's
// working folder so that the folder holds only what the command wrote.
inline std::string tempFile()
{
    std::string name = (std::filesystem::temp_directory_path() / "ulv-run-XXXXXX").string();
    int fd = ::mkstemp(name.data());
    if (fd >= 0)
        ::close(fd);
    return name;
}

inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    std::remove(path.c_str());
    return text;
}

} // namespace run_ulv_detail

inline UlvResult runUlv(const std::vector<std::string>& args, const std::string& input = "")
{
    using namespace run_ulv_detail;
    std::string in = tempFile(), out = tempFile(), err = tempFile();
    {
        std::ofstream(in, std::ios::binary) << input;
    }
    std::vector<char*> argv{const_cast<char*>(ULV_EXE)};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    UlvResult result;
    pid_t pid = ::fork();
    if (pid == 0) {
        int fds[3] = {::open(in.c_str(), O_RDONLY), ::open(out.c_str(), O_WRONLY | O_TRUNC),
                      ::open(err.c_str(), O_WRONLY | O_TRUNC)};
        for (int i = 0; i < 3; ++i)
            if (fds[i] < 0 || ::dup2(fds[i], i) < 0)
                ::_exit(127);
        ::execv(ULV_EXE, argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    std::remove(in.c_str());
    result.out = slurp(out);
    result.err = slurp(err);
    return result;
}
