#pragma once
// Text put together as it goes to disk: each line feed becomes CR LF, numbers
// are written in decimal. The bytes go on to a sink (a safe writer, a string)
// in pieces of about 64 KiB, so a large file never sits whole in memory. Once
// the sink refuses a piece the output has failed and drops the rest.

#include <charconv>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace ulv {

class TextOutput {
public:
    using Sink = std::function<bool(std::string_view)>;

    explicit TextOutput(Sink sink) : sink_(std::move(sink)) {}

    TextOutput& operator<<(std::string_view text)
    {
        for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos;) {
            buffer_.append(text.substr(0, lf));
            buffer_.append("\r\n");
            text.remove_prefix(lf + 1);
        }
        buffer_.append(text);
        return handOnWhenFull();
    }
    TextOutput& operator<<(const char* text) { return *this << std::string_view(text); }
    TextOutput& operator<<(char c) { return *this << std::string_view(&c, 1); }
    TextOutput& operator<<(long long value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        buffer_.append(digits, end);
        return handOnWhenFull();
    }
    TextOutput& operator<<(int value) { return *this << static_cast<long long>(value); }

    // Hands on what is left; false when any piece was refused.
    bool finish()
    {
        handOn();
        return ok_;
    }

private:
    static constexpr std::size_t kPieceSize = 64 * 1024;

    TextOutput& handOnWhenFull()
    {
        if (buffer_.size() >= kPieceSize)
            handOn();
        return *this;
    }
    void handOn()
    {
        if (ok_)
            ok_ = sink_(buffer_);
        buffer_.clear();
    }

    Sink sink_;
    std::string buffer_;
    bool ok_ = true;
};

} // namespace ulv
