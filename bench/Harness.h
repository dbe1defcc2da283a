#pragma once
// The measuring harness of ulv-bench: each workload runs against what it is
// compared with (its floor: the same bytes through plain system calls; or a
// peer program, or another workload) in the same run, interleaved, and the
// table reports the medians, their ratio and the workload's peak memory.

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
    std::string reference; // what `floor` is, for the table
    double target = 0;     // the largest acceptable ratio at "large"; 0 for none
    bool targetOnDisk = false; // the target holds on a real disk, not in memory
    bool diskBound = false;    // also measured on the disk that --dir names
    bool growth = true;        // shown in the table of growth "server" to "large"
    Side ours;
    Side floor;
    // False when the workload runs in another process, whose peak memory
    // this process cannot see (its count would include this process's).
    bool ownMemory = true;
    std::string missing; // why this workload cannot run here; empty when it can
};

struct Row {
    std::string workload;
    std::string reference;
    std::string size;
    std::string where; // "memory" or "disk"
    double ours = 0;  // median seconds
    double floor = 0; // median seconds
    long long peakBytes = 0;
    double target = 0;
    bool targetOnDisk = false;
    bool growth = true;
    bool available = true; // false when the workload could not run in this build
    std::string note;

    double ratio() const { return floor > 0 ? ours / floor : 0; }
};

// A wait in the editor's window: how long a click kept the event loop from
// turning. Medians and the worst over the runs.
struct Stall {
    std::string action;
    std::string size;
    std::string where;
    double click = 0;   // median seconds from the click until the page is idle
    double longest = 0; // median of each run's longest time between two turns
    double worst = 0;   // the longest time between two turns in any run
    bool available = true;
    std::string note;
    double target = 0; // the longest stall it may have, in seconds; 0 for the table's own
    // The longest the click may take until idle, in seconds; 0 for none.
    double clickTarget = 0;
};

// Runs both sides `repetitions` times, alternating which goes first, and
// returns the medians and the largest rise of the resident set that the
// workload's own run caused.
Row measure(const Workload& workload, const std::string& size, int repetitions);

// A row for a workload that this build or this window cannot run.
Row unavailable(const Workload& workload, const std::string& size, const std::string& why);

// A whole process: its exit status (-1 when it could not start or was
// killed) and what it printed.
struct ProcessRun {
    int status = -1;
    std::string output;
};
// Starts `argv` (argv[0] a path) and waits for it; standard output is
// captured, standard error passed through.
ProcessRun runProcess(const std::vector<std::string>& argv);

// Writes back whatever the file system of the current folder still holds
// in memory, so that the next timed run does not pay for an earlier one.
void flushFileSystem();

// Memory of this process: the resident set, and the bytes of every C++
// allocation still held (as the allocator rounds them).
long long residentBytes();
long long heapBytesInUse();
// Every byte the allocator has handed out and not got back: the C++
// allocations and what libraries take with malloc (Qt's lists and texts).
long long mallocBytesInUse();

// A problem seen while measuring (a wrong count, a failed save): printed
// after the table, and the program ends with status 1.
void reportProblem(const std::string& text);
const std::vector<std::string>& problems();

// "12.3 ms", "1.45 s", "3.2 MiB" ("n/a" below 0): the table's units.
std::string formatSeconds(double seconds);
std::string formatBytes(long long bytes);

} // namespace ulv::bench
