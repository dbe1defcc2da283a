#include "bench/Harness.h"

#include "platform/UniqueFd.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <new>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Every C++ allocation of the program is counted, so that a workload's peak
// shows even when it reuses memory that an earlier run gave back to the
// allocator (the resident set would not grow then).
namespace {

std::atomic<long long> g_heapNow{0};
std::atomic<long long> g_heapPeak{0};

void* countedAlloc(std::size_t size) noexcept
{
    void* p = std::malloc(size ? size : 1);
    if (p) {
        const long long now = g_heapNow += static_cast<long long>(::malloc_usable_size(p));
        long long peak = g_heapPeak.load(std::memory_order_relaxed);
        while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
        }
    }
    return p;
}

void countedFree(void* p) noexcept
{
    if (p) {
        g_heapNow -= static_cast<long long>(::malloc_usable_size(p));
        std::free(p);
    }
}

void* countedNew(std::size_t size)
{
    if (void* p = countedAlloc(size))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return countedNew(size); }
void* operator new[](std::size_t size) { return countedNew(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAlloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAlloc(size); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { countedFree(p); }

namespace ulv::bench {

namespace {

using Clock = std::chrono::steady_clock;

// A field of /proc/self/status in bytes ("VmRSS:  1234 kB"), -1 when missing.
long long statusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long long kib = -1;
    while (status >> key) {
        if (key == field) {
            status >> kib;
            break;
        }
        status.ignore(1 << 12, '\n');
    }
    return kib < 0 ? -1 : kib * 1024;
}

// Lets the kernel's peak of the resident set start again from the current
// size; false where the kernel refuses.
bool resetPeak()
{
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    refs.flush();
    return static_cast<bool>(refs);
}

// The run's time; `peakRise` becomes at least the most memory the run had in
// use above what was in use before it: the C++ heap as counted above, or the
// resident set where that rose more (memory Qt takes with malloc).
double timed(const Side& side, long long* peakRise)
{
    side.before();
    const bool residentKnown = peakRise && resetPeak();
    const long long residentBase = residentBytes();
    const long long heapBase = g_heapNow.load();
    g_heapPeak = heapBase;
    const auto start = Clock::now();
    side.run();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (peakRise) {
        long long rise = g_heapPeak.load() - heapBase;
        if (residentKnown)
            rise = std::max(rise, statusBytes("VmHWM:") - residentBase);
        *peakRise = std::max(*peakRise, rise);
    }
    side.after();
    return seconds;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::vector<std::string> g_problems;

} // namespace

Row measure(const Workload& workload, const std::string& size, int repetitions)
{
    std::vector<double> ours, floor;
    long long peak = 0;
    for (int i = 0; i < repetitions; ++i) {
        // Alternating the order keeps a warm cache or a busy neighbour from
        // favouring one side.
        if (i % 2 == 0) {
            ours.push_back(timed(workload.ours, &peak));
            floor.push_back(timed(workload.floor, nullptr));
        } else {
            floor.push_back(timed(workload.floor, nullptr));
            ours.push_back(timed(workload.ours, &peak));
        }
    }
    Row row = unavailable(workload, size, "");
    row.available = true;
    row.ours = median(ours);
    row.floor = median(floor);
    row.peakBytes = workload.ownMemory ? peak : -1;
    return row;
}

Row unavailable(const Workload& workload, const std::string& size, const std::string& why)
{
    Row row;
    row.workload = workload.name;
    row.reference = workload.reference;
    row.size = size;
    row.target = workload.target;
    row.targetOnDisk = workload.targetOnDisk;
    row.growth = workload.growth;
    row.available = false;
    row.note = why;
    return row;
}

ProcessRun runProcess(const std::vector<std::string>& argv)
{
    ProcessRun result;
    if (argv.empty())
        return result;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return result;
    const ulv::UniqueFd readEnd(ends[0]);
    ulv::UniqueFd writeEnd(ends[1]);
    // posix_spawn starts the child without copying this process's memory
    // map, so the start costs the same whatever this process holds.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    pid_t child = -1;
    const int failed = ::posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    writeEnd.reset();
    if (failed)
        return result;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(readEnd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void flushFileSystem()
{
    const ulv::UniqueFd folder(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.ok())
        ::syncfs(folder.get());
}

long long residentBytes()
{
    return statusBytes("VmRSS:");
}

long long heapBytesInUse()
{
    return g_heapNow.load();
}

long long mallocBytesInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

void reportProblem(const std::string& text)
{
    if (std::find(g_problems.begin(), g_problems.end(), text) == g_problems.end())
        g_problems.push_back(text);
}

const std::vector<std::string>& problems()
{
    return g_problems;
}

std::string formatSeconds(double seconds)
{
    char text[32];
    if (seconds >= 1)
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    else if (seconds >= 0.01)
        std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    return text;
}

std::string formatBytes(long long bytes)
{
    if (bytes < 0)
        return "n/a";
    char text[32];
    if (bytes >= 1 << 20)
        std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
    else
        std::snprintf(text, sizeof text, "%.0f KiB", static_cast<double>(bytes) / 1024);
    return text;
}

} // namespace ulv::bench
