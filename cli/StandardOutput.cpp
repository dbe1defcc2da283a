/*
 * Takes the place of std::cout's buffer, collects the output in 8192 bytes and sends it to
 * descriptor 1. All bytes pass through send(), which keeps the first error and refuses everything
 * after it. The object must outlive the command's output, and finishStandardOutput() must run
 * while it still exists, because that call turns the kept error into a message and an exit status.
 */
#include "cli/StandardOutput.h"

#include "cli/Command.h"
#include "cli/Output.h"

#include "platform/FileBytes.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <iostream>

namespace ulv::cli {

namespace {
constexpr int kStandardOutput = 1; // the descriptor
StandardOutput* current = nullptr;
} // namespace

StandardOutput::StandardOutput() : previous_(std::cout.rdbuf(this))
{
    setp(buffer_, buffer_ + sizeof buffer_);
    current = this;
}

StandardOutput::~StandardOutput()
{
    sync();
    std::cout.rdbuf(previous_);
    current = nullptr;
}

bool StandardOutput::send(const char* bytes, std::size_t count)
{
    if (error_ != 0)
        return false;
    if (count == 0)
        return true;
    error_ = ulv::writeAll(kStandardOutput, std::string_view(bytes, count));
    return error_ == 0;
}

StandardOutput::int_type StandardOutput::overflow(int_type c)
{
    // A successful sync() leaves the buffer empty, so there is room for the character stored
    // below.
    if (sync() != 0)
        return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize StandardOutput::xsputn(const char* bytes, std::streamsize count)
{
    const auto size = static_cast<std::size_t>(count);
    // With 100 bytes free, a piece of 100 is copied and one of 101 is sent directly.
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        traits_type::copy(pptr(), bytes, size);
        pbump(static_cast<int>(count));
        return count;
    }
    // A piece larger than the room left goes out at once, after what waits.
    if (sync() != 0 || !send(bytes, size))
        return 0;
    return count;
}

int StandardOutput::sync()
{
    const bool sent = send(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // The buffer is emptied even after a failure, so unsent bytes are dropped rather than tried
    // again.
    setp(buffer_, buffer_ + sizeof buffer_);
    return sent ? 0 : -1;
}

StandardOutput* standardOutput()
{
    return current;
}

int finishStandardOutput(int status)
{
    std::cout.flush();
    const StandardOutput* out = current;
    // A reader that went away (| head) is no failure of ours: quiet, as
    // SIGPIPE would have left it.
    if (!out || out->error() == 0 || out->error() == EPIPE || out->reported())
        return status;
    cannotWrite("-", ulv::reasonText(out->error()));
    return status == kOk ? kProblem : status;
}

} // namespace ulv::cli
