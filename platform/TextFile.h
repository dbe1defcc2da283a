#pragma once
// Windows text-mode files as the game server writes them: CR LF on disk, LF in
// memory. Files are read whole and handed out in bounded pieces the way
// fgets(buf, n, f) hands them out of a text-mode stream.

#include "platform/Progress.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace ulv {

// Each CR LF pair becomes one LF; a lone CR stays as it is.
std::string fromCrLf(std::string_view disk);
// Each LF becomes CR LF.
std::string toCrLf(std::string_view text);

// Reads a regular file whole, byte for byte. False when the path is missing,
// unreadable or not a regular file (a folder opens on this platform, so check).
// `progress` counts the bytes read of the file's size.
bool readBinaryFile(const std::string& path, std::string& bytes, const Progress& progress = {});
// The first `limit` bytes of such a file (all of it when it is shorter).
bool readFileStart(const std::string& path, std::size_t limit, std::string& bytes);

class TextReader {
public:
    // Opens the file in text mode ("rt"); false when it cannot be read.
    // `progress` follows the whole reading: the file is read whole first,
    // then handed out, and each part counts the file's bytes once (so the
    // total is twice its size).
    bool open(const std::string& path, Progress progress = {});
    // Reads text that is already in memory, as it would be read from disk.
    void openText(std::string_view diskBytes);
    bool isOpen() const { return open_; }

    // fgets(buf, bufferSize, f): at most bufferSize - 1 characters, stopping
    // after a line feed; a longer line comes back in several pieces. False at
    // end of file with nothing read.
    bool readLine(std::string& line, std::size_t bufferSize);
    // The same read without a copy: `line` views the reader's own bytes and
    // stays valid until the next read.
    bool readLine(std::string_view& line, std::size_t bufferSize);

private:
    void reportHandedOut();

    std::string raw_; // the bytes as on disk; CR LF is turned into LF per line
    std::size_t pos_ = 0;
    bool open_ = false;
    Progress progress_;
    std::size_t reported_ = 0; // pos_ at the last report
};

} // namespace ulv
