#pragma once
// The measuring harness of ulv-bench: each workload runs against its floor
// (the same bytes through plain system calls) in the same run, interleaved,
// and the table reports the medians, their ratio and the workload's peak
// memory.

#include <functional>
#include <string>
#include <vector>

namespace ulv::bench {

// One side of a measurement. `before` and `after` prepare and tidy up around
// every repetition and are not timed; `after` may report a wrong result.
struct Side {
    std::function<void()> before = [] {};
    std::function<void()> run;
    std::function<void()> after = [] {};
};

struct Workload {
    std::string name;
    double target = 0; // the largest acceptable ratio at "large"
    Side ours;
    Side floor;
};

struct Row {
    std::string workload;
    std::string size;
    double ours = 0;  // median seconds
    double floor = 0; // median seconds
    long long peakBytes = 0;
    double target = 0;
    bool available = true; // false when the workload could not run in this build
    std::string note;

    double ratio() const { return floor > 0 ? ours / floor : 0; }
};

// Runs both sides `repetitions` times, alternating which goes first, and
// returns the medians and the largest rise of the resident set that the
// workload's own run caused.
Row measure(const Workload& workload, const std::string& size, int repetitions);

// A row for a workload that this build or this window cannot run.
Row unavailable(const std::string& workload, const std::string& size, double target,
                const std::string& why);

// Memory of this process: the resident set, and the bytes of every C++
// allocation still held (as the allocator rounds them).
long long residentBytes();
long long heapBytesInUse();

// A problem seen while measuring (a wrong count, a failed save): printed
// after the table, and the program ends with status 1.
void reportProblem(const std::string& text);
const std::vector<std::string>& problems();

// "12.3 ms", "1.45 s", "3.2 MiB": the table's units.
std::string formatSeconds(double seconds);
std::string formatBytes(long long bytes);

} // namespace ulv::bench
