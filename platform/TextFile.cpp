#include "platform/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv {

std::string fromCrLf(std::string_view disk)
{
    std::string text;
    text.reserve(disk.size());
    for (std::size_t i = 0; i < disk.size(); ++i) {
        if (disk[i] == '\r' && i + 1 < disk.size() && disk[i + 1] == '\n')
            continue;
        text.push_back(disk[i]);
    }
    return text;
}

std::string toCrLf(std::string_view text)
{
    std::string disk;
    disk.reserve(text.size() + text.size() / 16 + 16);
    for (char c : text) {
        if (c == '\n')
            disk.push_back('\r');
        disk.push_back(c);
    }
    return disk;
}

bool readBinaryFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    bool ok = true;
    for (;;) {
        if (got == bytes.size())
            bytes.resize(bytes.size() + 4096); // the file may have grown
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return ok;
}

bool writeBinaryFile(const std::string& path, std::string_view bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = true;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

bool TextReader::open(const std::string& path)
{
    std::string disk;
    open_ = readBinaryFile(path, disk);
    text_ = open_ ? fromCrLf(disk) : std::string();
    pos_ = 0;
    return open_;
}

void TextReader::openText(std::string_view diskBytes)
{
    text_ = fromCrLf(diskBytes);
    pos_ = 0;
    open_ = true;
}

bool TextReader::readLine(std::string& line, std::size_t bufferSize)
{
    line.clear();
    if (!open_ || pos_ >= text_.size() || bufferSize < 2)
        return false;
    std::size_t limit = std::min(text_.size() - pos_, bufferSize - 1);
    std::size_t end = text_.find('\n', pos_);
    std::size_t take = (end != std::string::npos && end - pos_ < limit) ? end - pos_ + 1 : limit;
    line.assign(text_, pos_, take);
    pos_ += take;
    return true;
}

} // namespace ulv
