#pragma once
// Safe file replacement: every data file the editor writes goes through here,
// so that no crash, full disk or failed write ever leaves a half-written file
// where a good one was.
//
// The bytes go to a temporary file in the target's folder, which then takes
// the permission bits of the file it replaces and is renamed over the target
// in one step. On any failure the temporary file is removed and the target is
// left exactly as it was.

#include <string>
#include <string_view>

namespace ulv {

bool replaceFile(const std::string& path, std::string_view bytes);

// The same replacement for a file that is put together in pieces, so that a
// large file never has to sit whole in memory first: write() the pieces in
// order, then commit(). A writer dropped without a successful commit removes
// its temporary file and leaves the target as it was.
class SafeWriter {
public:
    explicit SafeWriter(const std::string& path);
    ~SafeWriter();
    SafeWriter(const SafeWriter&) = delete;
    SafeWriter& operator=(const SafeWriter&) = delete;

    // False once anything has failed; later pieces are then ignored.
    bool write(std::string_view bytes);
    // Gives the file the target's permission bits and renames it over the
    // target; true when the target now holds every piece.
    bool commit();

private:
    std::string path_;
    std::string temp_;
    int fd_ = -1;
    unsigned mode_ = 0;
    long long written_ = 0;
    bool ok_ = false;
};

// Temporary files are named with this prefix; a crash between writing and
// renaming may leave one behind, and folder scans must not take it for data.
inline constexpr std::string_view kTempFilePrefix = ".ulvtmp-";
bool isTempFileName(std::string_view name);

// For tests: make the next writes fail after `bytes` bytes of each file, as a
// full disk would (-1 turns it off).
void setWriteLimitForTesting(long long bytes);

} // namespace ulv
