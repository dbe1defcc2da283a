#pragma once
// A text log such as Log.log: its lines gather in memory as a plain string
// and replace the file whole when the log closes, so a crash or a full disk
// never leaves half a log, and a link put in its place is replaced rather
// than written through (a side file of the safe-save helper). Every line
// ends with a blank and CR LF on disk.

#include <string>
#include <string_view>

namespace ulv {

class WholeLog {
public:
    explicit WholeLog(std::string path) : path_(std::move(path)) {}
    // Writes the log; a log that cannot be written is left as it was.
    ~WholeLog();
    WholeLog(const WholeLog&) = delete;
    WholeLog& operator=(const WholeLog&) = delete;

    void line(std::string_view text);

private:
    std::string path_;
    std::string text_;
};

} // namespace ulv
