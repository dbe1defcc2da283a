#pragma once
// A file descriptor that closes itself when it goes out of scope. Where the
// result of the close matters (the last chance of a write to fail, as on a
// network file system), close() says it.

#include <utility>

namespace ulv {

// Stands for the current folder where a held folder's handle is taken: a
// path relative to it is relative to the current folder.
inline constexpr int kCurrentFolder = -100;

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Hands the descriptor over, to be closed by whoever takes it.
    int release() { return std::exchange(fd_, -1); }
    // Closes the one held and holds `fd` instead.
    void reset(int fd = -1);
    // Closes the one held now: 0, or the system's error number of the close.
    int close();

private:
    int fd_ = -1;
};

} // namespace ulv
