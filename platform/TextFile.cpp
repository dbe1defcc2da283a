#include "platform/TextFile.h"

#include "platform/FileBytes.h"
#include "platform/LastError.h"
#include "platform/SystemError.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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
    std::size_t size = 0;
    const UniqueFd fd(openRegularFile(path, size));
    if (!fd.ok())
        return false;
    // One byte more than the size, so that the read which meets the end of
    // the file needs no growth; a file that grows meanwhile is read whole.
    bytes.resize(size + 1);
    std::size_t got = 0;
    bool ok = true;
    for (;;) {
        if (got == bytes.size())
            bytes.resize(2 * got);
        ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            setLastErrorNumber(errno);
            ok = false;
            break;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return ok;
}

bool readFileStart(const std::string& path, std::size_t limit, std::string& bytes)
{
    bytes.assign(limit, '\0');
    std::size_t size = 0;
    const UniqueFd fd(openRegularFile(path, size));
    bool ok = fd.ok();
    std::size_t got = 0;
    ok = ok && readUpTo(fd.get(), bytes.data(), limit, got);
    if (fd.ok() && !ok)
        setLastErrorNumber(errno);
    bytes.resize(ok ? got : 0);
    return ok;
}

namespace {

// The bytes of a file read at once: a few pages, used again for each piece.
constexpr std::size_t kTextPiece = std::size_t(64) << 10;

} // namespace

TextReader::~TextReader()
{
    close();
}

void TextReader::close()
{
    fd_.reset();
}

bool TextReader::open(const std::string& path, Progress progress)
{
    close();
    open_ = false;
    failed_ = false;
    lastError_.clear();
    begin_ = end_ = 0;
    progress_ = std::move(progress);
    handedOut_ = reported_ = 0;
    fd_.reset(openRegularFile(path, size_));
    openedSize_ = static_cast<std::int64_t>(size_);
    if (!fd_.ok()) {
        lastError_ = ulv::lastSystemError();
        return false;
    }
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0)
        status = {};
    ownership_ = {static_cast<std::uint32_t>(status.st_uid), static_cast<std::uint32_t>(status.st_gid),
                  static_cast<std::uint32_t>(status.st_mode & 07777)};
    // A file that cannot be read from its first byte does not open.
    fill(1);
    open_ = !failed_;
    return open_;
}

void TextReader::fill(std::size_t wanted)
{
    if (end_ - begin_ >= wanted || !fd_.ok())
        return;
    // The unread bytes move to the front, and the rest of the buffer is read.
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    if (buffer_.size() < std::max(wanted, kTextPiece))
        buffer_.resize(std::max(wanted, kTextPiece));
    while (end_ < wanted && fd_.ok()) {
        std::size_t got = 0;
        const std::size_t room = buffer_.size() - end_;
        failed_ = !readUpTo(fd_.get(), buffer_.data() + end_, room, got);
        if (failed_)
            lastError_ = reasonText(errno);
        if (observer_ && got)
            observer_(std::string_view(buffer_.data() + end_, got));
        end_ += got;
        if (failed_ || got < room)
            close(); // the end of the file, or nothing more can be read
    }
}

void TextReader::reportHandedOut()
{
    reported_ = handedOut_;
    progress_(std::min(handedOut_, size_), size_);
}

void TextReader::openText(std::string_view diskBytes)
{
    close();
    buffer_.assign(diskBytes);
    begin_ = 0;
    end_ = buffer_.size();
    open_ = true;
    failed_ = false;
    lastError_.clear();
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
    if (progress_ && handedOut_ - reported_ >= kProgressBytes)
        reportHandedOut();
    const std::size_t limit = bufferSize - 1; // characters after translation
    // The whole window a line end is looked for in must be in memory.
    if (open_ && bufferSize >= 2)
        fill(limit + 1);
    if (!open_ || begin_ >= end_ || bufferSize < 2) {
        if (progress_ && open_) {
            size_ = handedOut_; // the file as it was read, shorter or longer
            reportHandedOut();
        }
        return false;
    }
    char* p = buffer_.data() + begin_;
    const std::size_t left = end_ - begin_;
    // Up to the first line feed the raw bytes are the translated characters,
    // except for a CR right before that line feed.
    const std::size_t window = std::min(left, limit + 1);
    auto* lf = static_cast<char*>(std::memchr(p, '\n', window));
    std::size_t taken = std::min(left, limit);
    line = std::string_view(p, taken);
    if (lf) {
        char* contentEnd = (lf > p && lf[-1] == '\r') ? lf - 1 : lf;
        const auto content = static_cast<std::size_t>(contentEnd - p);
        if (content + 1 <= limit) {
            // The line end moves onto the CR; these bytes are never read again.
            *contentEnd = '\n';
            line = std::string_view(p, content + 1);
            taken = static_cast<std::size_t>(lf - p) + 1;
        }
    }
    begin_ += taken;
    handedOut_ += taken;
    return true;
}

} // namespace ulv
