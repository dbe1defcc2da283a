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

// Temporary files are named with this prefix; a crash between writing and
// renaming may leave one behind, and folder scans must not take it for data.
inline constexpr std::string_view kTempFilePrefix = ".ulvtmp-";
bool isTempFileName(std::string_view name);

// For tests: make the next writes fail after `bytes` bytes of each file, as a
// full disk would (-1 turns it off).
void setWriteLimitForTesting(long long bytes);

} // namespace ulv
