#pragma once
// Windows text-mode files as the game server writes them: CR LF on disk, LF in
// memory. Lines are handed out in bounded pieces the way fgets(buf, n, f)
// hands them out of a text-mode stream.

#include "platform/FileIdentity.h"
#include "platform/Progress.h"
#include "platform/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ulv {

// Each CR LF pair becomes one LF; a lone CR stays as it is.
std::string fromCrLf(std::string_view disk);
// Each LF becomes CR LF.
std::string toCrLf(std::string_view text);

// Reads a regular file whole, byte for byte. False when the path is missing,
// unreadable or not a regular file (a folder opens on this platform, so
// check), or a read fails; lastSystemError() (LastError.h) says why.
bool readBinaryFile(const std::string& path, std::string& bytes);
// The first `limit` bytes of such a file (all of it when it is shorter), the
// same way.
bool readFileStart(const std::string& path, std::size_t limit, std::string& bytes);

class TextReader {
public:
    TextReader() = default;
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;
    ~TextReader();

    // Opens the file in text mode ("rt"); false when it cannot be read. The
    // file is read a piece at a time as its lines are handed out, so that
    // only one piece is ever in memory. `progress` counts the bytes handed
    // out of the file's size.
    bool open(const std::string& path, Progress progress = {});
    // Hands every byte read from the file, as it is on disk, to `bytes` as
    // it is read (set before open).
    void observeBytes(std::function<void(std::string_view)> bytes) { observer_ = std::move(bytes); }
    // Reads text that is already in memory, as it would be read from disk.
    void openText(std::string_view diskBytes);
    bool isOpen() const { return open_; }
    // Whose the file opened was when it was opened, and its permission bits.
    const FileOwnership& ownership() const { return ownership_; }
    // The size the file had when it was opened.
    std::int64_t size() const { return openedSize_; }
    // Whether a read of the disk failed after the file was opened: the lines
    // handed out were the file's, but the rest of it was never seen.
    bool failed() const { return failed_; }
    // Why the last open, or a read after it, failed, in Portuguese; empty
    // while neither has.
    const std::string& lastError() const { return lastError_; }

    // fgets(buf, bufferSize, f): at most bufferSize - 1 characters, stopping
    // after a line feed; a longer line comes back in several pieces. False at
    // end of file with nothing read.
    bool readLine(std::string& line, std::size_t bufferSize);
    // The same read without a copy: `line` views the reader's own bytes and
    // stays valid until the next read.
    bool readLine(std::string_view& line, std::size_t bufferSize);

private:
    // Makes at least `wanted` unread bytes ready, or every byte the file has
    // left when that is fewer.
    void fill(std::size_t wanted);
    void close();
    void reportHandedOut();

    UniqueFd fd_;        // open while the file has bytes left to read
    std::string buffer_; // the unread bytes are [begin_, end_); CR LF is turned into LF per line
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool open_ = false;
    bool failed_ = false;
    std::string lastError_;
    Progress progress_;
    std::function<void(std::string_view)> observer_;
    std::size_t size_ = 0;      // the file's size when it was opened
    std::int64_t openedSize_ = 0;
    FileOwnership ownership_;
    std::size_t handedOut_ = 0; // bytes handed out so far
    std::size_t reported_ = 0;  // handedOut_ at the last report
};

} // namespace ulv
