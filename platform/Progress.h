#pragma once
// How a long operation of a store tells its caller how far it has come: `done`
// of `total` units (records, files or bytes; a total of 0 while it is not
// known yet). It is called every few hundred records or every megabyte, and
// after a hundredth of a second at most when steps wait on a disk, so that a
// caller can keep a window painted; and once at the end. An empty function is
// never called.

#include <chrono>
#include <cstddef>
#include <functional>

namespace ulv {

using Progress = std::function<void(std::size_t done, std::size_t total)>;

// Records or files between two calls: a few milliseconds of work at most.
inline constexpr std::size_t kProgressRecords = 256;
// Bytes of a file between two calls.
inline constexpr std::size_t kProgressBytes = std::size_t(1) << 20;
// The longest wait between two calls when steps are slow.
inline constexpr std::chrono::milliseconds kProgressInterval{10};

// Counts the units of one operation and calls the progress at every `every`
// units, or sooner when that much time has passed (the clock is looked at
// every few units, which costs next to nothing).
class ProgressCounter {
public:
    ProgressCounter(const Progress& progress, std::size_t total, std::size_t every = kProgressRecords)
        : progress_(progress), total_(total), every_(every)
    {
    }

    // One more unit done.
    void step() { at(done_ + 1); }
    // `done` units done in all.
    void at(std::size_t done)
    {
        done_ = done;
        if (!progress_)
            return;
        if (done_ - reported_ >= every_ || (++calls_ % 8 == 0 && Clock::now() - last_ >= kProgressInterval))
            report();
    }
    // Calls the progress now, with the count so far.
    void report()
    {
        if (!progress_)
            return;
        reported_ = done_;
        last_ = Clock::now();
        progress_(done_, total_);
    }
    // The operation is over, however far it came.
    void finish()
    {
        if (progress_)
            progress_(total_, total_);
    }

private:
    using Clock = std::chrono::steady_clock;

    const Progress& progress_;
    std::size_t total_;
    std::size_t every_;
    std::size_t done_ = 0;
    std::size_t reported_ = 0;
    std::size_t calls_ = 0;
    Clock::time_point last_ = Clock::now();
};

// Empties a map a thousand entries at a time, calling the progress (with
// nothing done yet) after each: the records of a large file take a while to
// free.
template <typename Map>
void eraseInBatches(Map& map, const Progress& progress)
{
    while (!map.empty()) {
        auto end = map.begin();
        for (std::size_t n = 0; n < 4 * kProgressRecords && end != map.end(); ++n)
            ++end;
        map.erase(map.begin(), end);
        if (progress)
            progress(0, 0);
    }
}

} // namespace ulv
