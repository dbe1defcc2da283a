#pragma once
// Standard output as every command writes it (std::cout), kept in a buffer
// of its own that remembers why a write failed, so that a full disk or
// /dev/full is said once at the end instead of being lost. Standard error is
// tied to std::cout, so what waits here goes out before any message.

#include <streambuf>
#include <string>

namespace ulv::cli {

class StandardOutput : public std::streambuf {
public:
    StandardOutput();
    ~StandardOutput() override;
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // The error number of the first write that failed; 0 while none has.
    int error() const { return error_; }
    // A command that said the failure itself (as "-o -" does) marks it, so
    // that it is not said twice.
    void markReported() { reported_ = true; }
    bool reported() const { return reported_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

private:
    bool send(const char* bytes, std::size_t count);

    std::streambuf* previous_;
    char buffer_[1 << 13];
    int error_ = 0;
    bool reported_ = false;
};

// The one in use while `ulv` runs; null before main() sets it up.
StandardOutput* standardOutput();

// Flushes standard output at the end of a command: when a write failed for
// another reason than a closed pipe and the command did not say it, says
// "ulv: não foi possível gravar -: REASON" and turns a success into kProblem.
int finishStandardOutput(int status);

} // namespace ulv::cli
