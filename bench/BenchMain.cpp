// ulv-bench: generates working folders of a real server's size and ten times
// that in a temporary folder, measures every workload against its floor and
// prints one table (Markdown, for the README). Progress goes to stderr.
//
//   ulv-bench [--sizes server,large] [--repetitions N] [--no-gui] [--quick]

#include "sample/Generator.h"
#include "bench/Harness.h"
#include "bench/Workloads.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace ulv::bench;

namespace {

const std::vector<DataSize> kSizes = {
    {"tiny", 20, 20, 65},
    {"server", 2'000, 2'000, 6'500},
    {"large", 20'000, 20'000, 65'000},
};

// Growth from "server" to "large" above this is no longer linear.
constexpr double kGrowthTarget = 12;

struct Options {
    std::vector<DataSize> sizes;
    int repetitions = 11;
    bool gui = true;
    std::string only; // measure only the workloads whose name holds this
};

const char* kUsage =
    "usage: ulv-bench [--sizes server,large] [--repetitions N] [--only TEXT] [--no-gui] [--quick]\n"
    "  --sizes        sizes to measure, of tiny (20/20/65), server (2000/2000/6500)\n"
    "                 and large (20000/20000/65000 creatures/spawns/items)\n"
    "  --repetitions  runs of each workload and of its floor, interleaved (default 11)\n"
    "  --only         measure only the workloads whose name holds TEXT (for profiling)\n"
    "  --no-gui       leave out the editor's buttons\n"
    "  --quick        one run at size tiny: checks that everything runs\n";

bool parseSizes(const std::string& list, std::vector<DataSize>& sizes)
{
    std::stringstream in(list);
    for (std::string name; std::getline(in, name, ',');) {
        auto it = std::find_if(kSizes.begin(), kSizes.end(), [&](const DataSize& s) { return s.name == name; });
        if (it == kSizes.end())
            return false;
        sizes.push_back(*it);
    }
    return !sizes.empty();
}

bool parseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--sizes" && hasValue) {
            options.sizes.clear();
            if (!parseSizes(argv[++i], options.sizes))
                return false;
        } else if (arg == "--repetitions" && hasValue) {
            options.repetitions = std::atoi(argv[++i]);
            if (options.repetitions < 1)
                return false;
        } else if (arg == "--only" && hasValue) {
            options.only = argv[++i];
        } else if (arg == "--no-gui") {
            options.gui = false;
        } else if (arg == "--quick") {
            options.sizes = {kSizes[0]};
            options.repetitions = 1;
        } else {
            return false;
        }
    }
    if (options.sizes.empty())
        options.sizes = {kSizes[1], kSizes[2]};
    return true;
}

// The temporary folder that holds every generated folder; removed on exit.
class ScratchFolder {
public:
    ScratchFolder() : home_(fs::current_path())
    {
        std::string pattern = (fs::temp_directory_path() / "ulv-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder in " + fs::temp_directory_path().string());
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::current_path(home_, ec);
        fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return path_; }
    void leaveFolder() const { fs::current_path(home_); }

private:
    fs::path home_;
    fs::path path_;
};

std::string fixed(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string verdict(bool met)
{
    return met ? "yes" : "**no**";
}

void printRows(const std::vector<Row>& rows)
{
    std::cout << "| workload | size | ours (median) | floor (median) | ratio | target at large | met | peak memory |\n"
              << "|---|---|---:|---:|---:|---:|---|---:|\n";
    for (const Row& r : rows) {
        std::cout << "| " << r.workload << " | " << r.size << " | ";
        if (!r.available) {
            std::cout << "n/a | n/a | n/a | ≤ " << fixed(r.target, 1) << " | " << r.note << " | |\n";
            continue;
        }
        const std::string met = r.size == "large" ? verdict(r.ratio() <= r.target) : "";
        std::cout << formatSeconds(r.ours) << " | " << formatSeconds(r.floor) << " | " << fixed(r.ratio(), 2)
                  << " | ≤ " << fixed(r.target, 1) << " | " << met << " | " << formatBytes(r.peakBytes) << " |\n";
    }
}

void printGrowth(const std::vector<Row>& rows)
{
    std::map<std::string, const Row*> server, large;
    std::vector<std::string> order;
    for (const Row& r : rows) {
        if (!r.available || r.workload.starts_with("GUI"))
            continue;
        if (r.size == "server") {
            server[r.workload] = &r;
            order.push_back(r.workload);
        }
        if (r.size == "large")
            large[r.workload] = &r;
    }
    if (order.empty() || large.empty())
        return;
    std::cout << "\nTime \"large\" / time \"server\" (ten times the data; linear growth gives about 10, target ≤ "
              << fixed(kGrowthTarget, 0) << "):\n\n"
              << "| workload | server | large | large / server | met |\n|---|---:|---:|---:|---|\n";
    for (const std::string& name : order) {
        if (!large.count(name))
            continue;
        const double growth = large[name]->ours / server[name]->ours;
        std::cout << "| " << name << " | " << formatSeconds(server[name]->ours) << " | "
                  << formatSeconds(large[name]->ours) << " | " << fixed(growth, 1) << " | "
                  << verdict(growth <= kGrowthTarget) << " |\n";
    }
}

void printHeld(const std::string& size, const std::vector<Held>& held)
{
    std::cout << "\nMemory held per record after loading \"" << size << "\" (heap in use, store just loaded):\n\n"
              << "| record | records | held per record | file bytes per record | held / file | target | met |\n"
              << "|---|---:|---:|---:|---:|---:|---|\n";
    for (const Held& h : held) {
        const double multiple = h.fileBytesPerRecord > 0 ? h.heldPerRecord / h.fileBytesPerRecord : 0;
        std::cout << "| " << h.record << " | " << h.records << " | " << fixed(h.heldPerRecord, 0) << " B | "
                  << fixed(h.fileBytesPerRecord, 0) << " B | " << fixed(multiple, 2) << " | "
                  << (h.target > 0 ? "≤ " + fixed(h.target, 1) : std::string("none")) << " | "
                  << (h.target > 0 ? verdict(multiple <= h.target) : std::string()) << " |\n";
    }
}

std::string today()
{
    std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", std::localtime(&now));
    return text;
}

int run(int argc, char** argv, const Options& options)
{
    const auto started = std::chrono::steady_clock::now();
    ScratchFolder scratch;
    std::unique_ptr<GuiSession> gui;
    if (options.gui)
        gui = std::make_unique<GuiSession>(argc, argv, scratch.path().string());

    std::vector<Row> rows;
    std::string heldSize;
    std::vector<Held> held;
    for (const DataSize& size : options.sizes) {
        const fs::path folder = scratch.path() / size.name;
        std::cerr << "ulv-bench: generating \"" << size.name << "\" (" << size.creatures << " creatures, "
                  << size.spawns << " spawns, " << size.items << " items)\n";
        std::string error;
        ulv::gen::Options counts{size.creatures, size.spawns, size.items, 1};
        if (!ulv::gen::writeFolder(folder.string(), counts, error))
            throw std::runtime_error(error);
        fs::current_path(folder);
        {
            CoreBench core(size);
            for (const Workload& w : core.workloads()) {
                if (w.name.find(options.only) == std::string::npos)
                    continue;
                std::cerr << "ulv-bench: " << w.name << ", " << size.name << "\n";
                rows.push_back(measure(w, size.name, options.repetitions));
            }
            held = core.heldMemory();
            heldSize = size.name;
            if (options.gui) {
                std::cerr << "ulv-bench: editor buttons, " << size.name << "\n";
                for (Row& r : measureGui(size, core, options.repetitions, options.only))
                    rows.push_back(std::move(r));
            }
        }
        scratch.leaveFolder();
        fs::remove_all(folder);
    }

    const double minutes =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 60;
    std::cout << "ulv-bench, " << today() << ", " << std::thread::hardware_concurrency() << " cores, "
              << options.repetitions << " interleaved runs per workload and floor, medians; "
              << "whole run " << fixed(minutes, 1) << " min\n\n";
    printRows(rows);
    printGrowth(rows);
    printHeld(heldSize, held);
    if (options.gui && !guiBuilt())
        std::cout << "\nThis build has no editor (ULV_GUI off): no GUI rows.\n";
    for (const std::string& p : problems())
        std::cout << "\nPROBLEM: " << p << "\n";
    return problems().empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (!parseArguments(argc, argv, options)) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        return run(argc, argv, options);
    } catch (const std::exception& e) {
        std::cerr << "ulv-bench: " << e.what() << "\n";
        return 1;
    }
}
