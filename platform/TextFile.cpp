#include "platform/TextFile.h"

#include "platform/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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

bool readBinaryFile(const std::string& path, std::string& bytes, const Progress& progress)
{
    bytes.clear();
    // Without O_NONBLOCK, opening a named pipe would wait for a writer before
    // the check below could refuse it; regular files read the same either way.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // One byte more than the size, so that the read which meets the end of
    // the file needs no growth; a file that grows meanwhile is read whole.
    const auto size = static_cast<std::size_t>(st.st_size);
    // With a progress to tell, a large file is read a piece at a time, its
    // room in memory made ready only as the piece comes.
    const std::size_t piece = progress ? kProgressBytes : size + 1;
    bytes.reserve(size + 1);
    std::size_t got = 0;
    bool ok = true;
    for (;;) {
        if (got == bytes.size())
            bytes.resize(got < size + 1 ? std::min(size + 1, got + piece) : 2 * got);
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
        if (progress)
            progress(std::min(got, size), size);
    }
    ::close(fd);
    bytes.resize(got);
    return ok;
}

bool readFileStart(const std::string& path, std::size_t limit, std::string& bytes)
{
    bytes.assign(limit, '\0');
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    bool ok = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    std::size_t got = 0;
    ok = ok && readUpTo(fd, bytes.data(), limit, got);
    if (fd >= 0)
        ::close(fd);
    bytes.resize(ok ? got : 0);
    return ok;
}

bool TextReader::open(const std::string& path, Progress progress)
{
    progress_ = std::move(progress);
    reported_ = 0;
    Progress reading;
    if (progress_)
        reading = [this](std::size_t done, std::size_t size) { progress_(done, 2 * size); };
    open_ = readBinaryFile(path, raw_, reading);
    pos_ = 0;
    return open_;
}

void TextReader::reportHandedOut()
{
    reported_ = pos_;
    progress_(raw_.size() + pos_, 2 * raw_.size());
}

void TextReader::openText(std::string_view diskBytes)
{
    raw_.assign(diskBytes);
    pos_ = 0;
    open_ = true;
    progress_ = nullptr;
}

bool TextReader::readLine(std::string& line, std::size_t bufferSize)
{
    std::string_view piece;
    if (!readLine(piece, bufferSize)) {
        line.clear();
        return false;
    }
    line.assign(piece);
    return true;
}

bool TextReader::readLine(std::string_view& line, std::size_t bufferSize)
{
    line = {};
    if (progress_ && pos_ - reported_ >= kProgressBytes)
        reportHandedOut();
    if (!open_ || pos_ >= raw_.size() || bufferSize < 2) {
        if (progress_ && open_)
            reportHandedOut();
        return false;
    }
    const std::size_t limit = bufferSize - 1; // characters after translation
    char* p = raw_.data() + pos_;
    const std::size_t left = raw_.size() - pos_;
    // Up to the first line feed the raw bytes are the translated characters,
    // except for a CR right before that line feed.
    const std::size_t window = std::min(left, limit + 1);
    auto* lf = static_cast<char*>(std::memchr(p, '\n', window));
    if (lf) {
        char* contentEnd = (lf > p && lf[-1] == '\r') ? lf - 1 : lf;
        const auto content = static_cast<std::size_t>(contentEnd - p);
        if (content + 1 <= limit) {
            // The line end moves onto the CR; these bytes are never read again.
            *contentEnd = '\n';
            line = std::string_view(p, content + 1);
            pos_ += static_cast<std::size_t>(lf - p) + 1;
            return true;
        }
    }
    const std::size_t take = std::min(left, limit);
    line = std::string_view(p, take);
    pos_ += take;
    return true;
}

} // namespace ulv
