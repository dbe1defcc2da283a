#pragma once
// How a free function that can fail says so: its result together with the
// reason, in the words every message shows after the name of the file. (A
// store keeps the reason of its last failure instead, in lastError().)

#include <string>

namespace ulv {

template <typename T>
struct Result {
    T value{};          // what the function gives back; its empty value when it failed
    std::string reason; // why it failed; empty when it did not

    bool ok() const { return reason.empty(); }
};

} // namespace ulv
