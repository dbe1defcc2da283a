#include "items/Effects.h"

#include "items/Item.h"
#include "platform/FileBytes.h"
#include "platform/LastError.h"
#include "platform/Numbers.h"
#include "platform/Scan.h"
#include "platform/SystemError.h"
#include "platform/TextFile.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <cerrno>

namespace ulv {

namespace {

// fgets(buf, 255, f): one read takes at most 254 characters.
constexpr std::size_t kLineBuffer = 255;

enum class Whole { read, tooLarge, failed };

// The bytes of the opened file `fd`, which had `size` bytes when it was
// opened: refused when that is above `limit`, and when the file grows past
// it while it is read.
Whole readAtMost(int fd, std::size_t size, std::size_t limit, std::string& bytes)
{
    if (size > limit)
        return Whole::tooLarge;
    // One byte more than the size, to meet the end of the file.
    bytes.resize(size + 1);
    std::size_t got = 0;
    for (;;) {
        std::size_t n = 0;
        if (!readUpTo(fd, bytes.data() + got, bytes.size() - got, n))
            return Whole::failed;
        got += n;
        if (got < bytes.size())
            break;
        if (got > limit)
            return Whole::tooLarge;
        bytes.resize(std::min(2 * bytes.size(), limit + 1));
    }
    bytes.resize(got);
    return Whole::read;
}

std::string tooLargeText(std::size_t size)
{
    constexpr std::size_t kMiB = std::size_t(1) << 20;
    return "o arquivo tem " + std::to_string((size + kMiB - 1) / kMiB) + " MiB, mais que os " +
           std::to_string(Effects::kMaxFileSize / kMiB) + " MiB que uma tabela de efeitos pode ter";
}

} // namespace

bool Effects::parseLine(std::string_view line, std::string_view& name, short& value)
{
    line = line.substr(0, line.find('\0')); // the C string ends there
    if (!line.empty() && line.front() == '\r')
        return false;
    Tokens tokens(line);
    std::string_view keyword, valueText;
    if (!tokens.next(keyword) || keyword != "#define" || !tokens.next(name) ||
        !tokens.next(valueText))
        return false;
    value = low16(atol32(valueText));
    return true;
}

int Effects::read(const std::string& path)
{
    lastError_.clear();
    refusedForSize_ = false;
    std::size_t size = 0;
    UniqueFd fd(openRegularFile(path, size));
    if (!fd.ok()) {
        lastError_ = ulv::lastSystemError();
        return -1;
    }
    std::string bytes;
    const Whole whole = readAtMost(fd.get(), size, kMaxFileSize, bytes);
    const int error = errno;
    fd.reset();
    if (whole == Whole::tooLarge) {
        refusedForSize_ = true;
        lastError_ = tooLargeText(std::max(size, bytes.size()));
        return -1;
    }
    if (whole == Whole::failed) {
        lastError_ = reasonText(error);
        return -1;
    }
    TextReader file;
    file.openText(bytes);
    std::string line;
    std::string_view name;
    short value = 0;
    while (file.readLine(line, kLineBuffer))
        if (parseLine(line, name, value))
            names_[std::string(name)] = value;
    return static_cast<int>(names_.size());
}

} // namespace ulv
