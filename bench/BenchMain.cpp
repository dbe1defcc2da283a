// ulv-bench: generates working folders of a real server's size and ten times
// that in a temporary folder, measures every workload against what it is
// compared with and prints the tables (Markdown, for the README). Progress
// goes to stderr.
//
//   ulv-bench [--sizes server,large] [--repetitions N] [--dir PATH] [--huge]
//             [--only TEXT] [--python PATH] [--no-gui] [--quick]

#include "sample/Generator.h"
#include "bench/Harness.h"
#include "bench/Workloads.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <linux/magic.h>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace ulv::bench;

namespace {

// Code elsewhere leans on order and names here. --quick takes entry 0, the default run takes
// entries 1 and 2, and the tables look for the names "server" and "large". Keep "large" ten times
// "server", as the growth table tells the reader that linear growth gives about 10.
const std::vector<DataSize> kSizes = {
    {"tiny", 20, 20, 65},
    {"server", 2'000, 2'000, 6'500},
    {"large", 20'000, 20'000, 65'000},
};
// Only the creature page's stalls are measured at this size.
const DataSize kHuge = {"200k creatures", 200'000, 20, 65};

// Growth from "server" to "large" above this is no longer linear.
constexpr double kGrowthTarget = 12;
// The longest the event loop may stand still during a click.
constexpr double kStallTarget = 0.1;

// parseArguments fills this. An empty `sizes` means none were asked for until the end of parsing,
// when the two default sizes are put in.
struct Options {
    std::vector<DataSize> sizes;
    int repetitions = 11;
    bool gui = true;
    bool huge = false;
    std::string dir;    // a folder on a real disk for the disk-bound workloads
    std::string python = "/usr/bin/python3";
    // Left empty it selects every workload, because searching a name for an empty text finds it at
    // position 0.
    std::string only;   // measure only the workloads whose name holds this
};

const char* kUsage = "usage: ulv-bench [--sizes server,large] [--repetitions N] [--dir PATH] [--huge]\n"
                     "                 [--only TEXT] [--python PATH] [--no-gui] [--quick]\n"
                     "  --sizes        sizes to measure, of tiny (20/20/65), server (2000/2000/6500)\n"
                     "                 and large (20000/20000/65000 creatures/spawns/items)\n"
                     "  --repetitions  runs of each workload and of what it is compared with,\n"
                     "                 interleaved (default 11); clicks whose stalls are measured\n"
                     "                 run at most 5 times (3 at 200,000 creatures)\n"
                     "  --dir          also run the disk-bound workloads in a temporary folder\n"
                     "                 inside PATH (a real disk); the rest runs in memory\n"
                     "  --huge         also measure the creature page's and the \"Tabela\" page's\n"
                     "                 stalls at 200,000 creatures (slow)\n"
                     "  --only         measure only the workloads whose name holds TEXT (for profiling)\n"
                     "  --python       the Python interpreter of the peer readers (default\n"
                     "                 /usr/bin/python3); those rows say so when it is missing\n"
                     "  --no-gui       leave out the editor's buttons\n"
                     "  --quick        one run at size tiny: checks that everything runs\n";

// Appends to `sizes` without clearing it, so the caller clears first. "server,large" adds two
// entries in that order, and a name given twice is measured twice. An unknown name or an empty
// list gives false, possibly with some sizes already added.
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

// Options apply from left to right, so a later one wins: "--quick --sizes large" runs size large
// with one repetition, while "--sizes large --quick" runs tiny. False means the caller should
// print the usage.
bool parseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A value option that comes last has no value, fails its own test and falls through to the
        // final else, which refuses it. This keeps ++i from running past the arguments.
        const bool hasValue = i + 1 < argc;
        if (arg == "--sizes" && hasValue) {
            options.sizes.clear();
            if (!parseSizes(argv[++i], options.sizes))
                return false;
        } else if (arg == "--repetitions" && hasValue) {
            // atoi gives 0 for a text that is no number, so the test for less than 1 refuses that
            // along with zero and negative counts.
            options.repetitions = std::atoi(argv[++i]);
            if (options.repetitions < 1)
                return false;
        } else if (arg == "--dir" && hasValue) {
            options.dir = argv[++i];
        } else if (arg == "--python" && hasValue) {
            options.python = argv[++i];
        } else if (arg == "--only" && hasValue) {
            options.only = argv[++i];
        } else if (arg == "--huge") {
            options.huge = true;
        } else if (arg == "--no-gui") {
            options.gui = false;
        } else if (arg == "--quick") {
            options.sizes = {kSizes[0]};
            options.repetitions = 1;
        } else {
            return false;
        }
    }
    // Filled in after the loop, so that the defaults never mix with sizes given on the command
    // line.
    if (options.sizes.empty())
        options.sizes = {kSizes[1], kSizes[2]};
    return true;
}

// Where the memory-backed run puts its data: TMPDIR when set, else /dev/shm
// when there is one, so that the figures are the editor's cost and not the
// disk's.
fs::path memoryRoot()
{
    // A TMPDIR that is set but empty counts as not set. When TMPDIR has a value,
    // temp_directory_path() below picks it up and throws if it is not a folder.
    const char* tmp = std::getenv("TMPDIR");
    if ((!tmp || !*tmp) && ::access("/dev/shm", W_OK) == 0 && fs::is_directory("/dev/shm"))
        return "/dev/shm";
    return fs::temp_directory_path();
}

// "memory" for a folder in memory, "disk" otherwise, with the file system.
std::string placeOf(const fs::path& folder)
{
    // A folder that cannot be examined is called a disk. The texts are more than labels: inMemory
    // tests how they begin, and through it they decide which targets are judged and which rows
    // enter the growth table.
    struct statfs st {};
    if (::statfs(folder.c_str(), &st) != 0)
        return "disk";
    // The type of f_type differs between architectures and may be signed. The cast makes the
    // comparison with the magic numbers work the same on each.
    switch (static_cast<unsigned long>(st.f_type)) {
    case TMPFS_MAGIC: return "memory (tmpfs)";
    case RAMFS_MAGIC: return "memory (ramfs)";
    case EXT4_SUPER_MAGIC: return "disk (ext4)";
    case XFS_SUPER_MAGIC: return "disk (xfs)";
    case BTRFS_SUPER_MAGIC: return "disk (btrfs)";
    case OVERLAYFS_SUPER_MAGIC: return "disk (overlay)";
    default: return "disk";
    }
}

bool inMemory(const std::string& where)
{
    return where.starts_with("memory");
}

// A temporary folder inside `root`; removed on exit.
class ScratchFolder {
public:
    // Notes the current folder before anything moves away from it, so that the destructor and
    // leaveFolder can return there.
    explicit ScratchFolder(const fs::path& root) : home_(fs::current_path())
    {
        // mkdtemp writes the chosen name over the six X's at the end, so it needs a string of our
        // own that it can change, and that string is the path afterwards.
        std::string pattern = (root / "ulv-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder in " + root.string());
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        // Goes back to the starting folder before removing, so that the process does not stand in
        // a deleted folder and a relative `root` means the same as it did at the start. The
        // error_code forms keep a failed clean-up from throwing out of a destructor.
        std::error_code ec;
        fs::current_path(home_, ec);
        fs::remove_all(path_, ec);
    }
    // A copy would remove the folder while the other object still used it.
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
    // `decimals` fills the star in the format: fixed(2.5, 1) gives "2.5" and fixed(12, 0) gives
    // "12".
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string verdict(bool met)
{
    // The answer goes into a Markdown table, where the asterisks make a missed target stand out in
    // bold.
    return met ? "yes" : "**no**";
}

void printRows(const std::vector<Row>& rows)
{
    std::cout << "| workload | size | where | ours (median) | compared with | its median | ratio | target at large | met | peak memory |\n"
              << "|---|---|---|---:|---|---:|---:|---:|---|---:|\n";
    for (const Row& r : rows) {
        // A target that holds on a real disk is not judged in memory.
        const bool judged = r.target > 0 && r.size == "large" && !(r.targetOnDisk && inMemory(r.where));
        std::string target = "none";
        // Targets below 1 get two decimals, since 0.05 with one would read 0.1. A target of 2.5 on
        // a row marked for disks becomes "≤ 2.5 on disk".
        if (r.target > 0)
            target = "≤ " + fixed(r.target, r.target < 1 ? 2 : 1) + (r.targetOnDisk ? " on disk" : "");
        std::cout << "| " << r.workload << " | " << r.size << " | " << r.where << " | ";
        // A workload that could not run keeps its row, with the reason in the "met" column. The
        // cells must still add up to the ten of the heading, hence the empty last one.
        if (!r.available) {
            std::cout << "n/a | " << r.reference << " | n/a | n/a | " << target << " | " << r.note << " | |\n";
            continue;
        }
        // The last but one cell stays blank at sizes other than "large" and for disk targets
        // measured in memory. Elsewhere a ratio equal to the target still counts as met.
        std::cout << formatSeconds(r.ours) << " | " << r.reference << " | " << formatSeconds(r.floor) << " | "
                  << fixed(r.ratio(), 2) << " | " << target << " | " << (judged ? verdict(r.ratio() <= r.target) : "")
                  << " | " << formatBytes(r.peakBytes) << " |\n";
    }
}

void printGrowth(const std::vector<Row>& rows)
{
    // Rows of the two sizes are paired by workload name. The pointers go into `rows`, which must
    // not change meanwhile. `order` keeps the sequence in which the workloads ran, which the maps
    // would replace by an alphabetical one.
    std::map<std::string, const Row*> server, large;
    std::vector<std::string> order;
    for (const Row& r : rows) {
        // Rows from the --dir run are left out here, which also keeps them from replacing the
        // memory row of the same name in the maps.
        if (!r.available || !r.growth || !inMemory(r.where) || r.workload.starts_with("GUI"))
            continue;
        if (r.size == "server") {
            server[r.workload] = &r;
            order.push_back(r.workload);
        }
        if (r.size == "large")
            large[r.workload] = &r;
    }
    // Without both sizes there is nothing to divide: a --quick run, which has tiny alone, prints
    // no growth table.
    if (order.empty() || large.empty())
        return;
    std::cout << "\nTime \"large\" / time \"server\" in memory (ten times the data; linear growth gives about "
                 "10, target ≤ "
              << fixed(kGrowthTarget, 0) << "):\n\n"
              << "| workload | server | large | large / server | met |\n|---|---:|---:|---:|---|\n";
    for (const std::string& name : order) {
        // Each name in `order` has a "server" row, but its "large" one may be absent, for instance
        // when that run was not available.
        if (!large.count(name))
            continue;
        // With 0.020 s at "server" and 0.210 s at "large" this is 10.5, which meets the target of
        // 12.
        const double growth = large[name]->ours / server[name]->ours;
        std::cout << "| " << name << " | " << formatSeconds(server[name]->ours) << " | "
                  << formatSeconds(large[name]->ours) << " | " << fixed(growth, 1) << " | "
                  << verdict(growth <= kGrowthTarget) << " |\n";
    }
}

void printStalls(const std::vector<Stall>& stalls)
{
    if (stalls.empty())
        return;
    std::cout
        << "\nLongest time between two turns of the editor's event loop during a click (offscreen; "
           "median of the runs, and the worst run), target ≤ "
        << formatSeconds(kStallTarget)
        << " unless the row's target says otherwise, at \"large\" and at 200,000 creatures. For the "
           "\"Tabela\" rows of many steps (pages, keys) \"until idle\" is the slowest step's:\n\n"
        << "| click | size | where | click until idle (median) | longest stall (median) | worst | target | met |\n"
        << "|---|---|---|---:|---:|---:|---|---|\n";
    for (const Stall& s : stalls) {
        // A row's own stall target replaces the general one of 0.1 s; zero means that it has none.
        const double stallTarget = s.target > 0 ? s.target : kStallTarget;
        std::string target = "stall ≤ " + formatSeconds(stallTarget);
        // The limit on the time until idle comes on top of the stall limit and does not replace
        // it.
        if (s.clickTarget > 0)
            target = "until idle ≤ " + formatSeconds(s.clickTarget) + ", " + target;
        std::cout << "| " << s.action << " | " << s.size << " | " << s.where << " | ";
        if (!s.available) {
            std::cout << "n/a | n/a | n/a | " << target << " | " << s.note << " |\n";
            continue;
        }
        // Both big sizes are judged here, unlike in the workload table, which judges "large"
        // alone. At other sizes the cell stays blank.
        const bool judged = s.size == "large" || s.size == kHuge.name;
        // Judges the median of the longest stalls, not the worst run, which is printed for
        // information. A row with a click target has to meet both limits.
        const bool met = s.longest <= stallTarget && (s.clickTarget <= 0 || s.click <= s.clickTarget);
        std::cout << formatSeconds(s.click) << " | " << formatSeconds(s.longest) << " | " << formatSeconds(s.worst)
                  << " | " << target << " | " << (judged ? verdict(met) : "") << " |\n";
    }
}

void printHeld(const std::string& title, const std::vector<Held>& held)
{
    if (held.empty())
        return;
    std::cout << "\n"
              << title << ":\n\n"
              << "| record | records | held per record | file bytes per record | held / file | target | met |\n"
              << "|---|---:|---:|---:|---:|---:|---|\n";
    for (const Held& h : held) {
        // The test avoids dividing by zero when nothing was loaded. A record that holds 300 bytes
        // in memory and 100 in its file gives 3.00, within a target of 4.
        const double multiple = h.fileBytesPerRecord > 0 ? h.heldPerRecord / h.fileBytesPerRecord : 0;
        std::cout << "| " << h.record << " | " << h.records << " | " << fixed(h.heldPerRecord, 0) << " B | "
                  << fixed(h.fileBytesPerRecord, 0) << " B | " << fixed(multiple, 2) << " | "
                  << (h.target > 0 ? "≤ " + fixed(h.target, 1) : std::string("none")) << " | "
                  << (h.target > 0 ? verdict(multiple <= h.target) : std::string()) << " |\n";
    }
}

std::string today()
{
    // Local time to the minute, sixteen characters, well inside the buffer.
    std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", std::localtime(&now));
    return text;
}

std::string processorModel()
{
    // Takes the first processor's line and keeps what follows the colon and its spaces. Where the
    // kernel lists no "model name", as on some architectures, the heading says that the processor
    // is unknown.
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);)
        if (line.starts_with("model name")) {
            const auto colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(line.find_first_not_of(' ', colon + 1));
        }
    return "unknown processor";
}

// ulv-bench-load lies beside this program, ulv in the build's cli/ folder.
std::string besideSelf(const fs::path& relative)
{
    // Starts from the running program's own path, so the current folder does not matter. From
    // /build/bench/ulv-bench, "../cli/ulv" becomes /build/cli/ulv. On failure the empty result
    // names no program, and the workloads that need one show up as missing.
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : (self.parent_path() / relative).lexically_normal().string();
}

// Both runs of runPlace add their rows here, and each row says where it was measured. Nothing is
// printed until all measuring is done.
struct Results {
    std::vector<Row> rows;
    std::vector<Stall> stalls;
    // The size that `held` was measured at: the last one of the run, as each size replaces the one
    // before.
    std::string heldSize;
    std::vector<Held> held;
    std::vector<Held> tableHeld; // the window with the "Tabela" page shown, at each size
};

// Generates `size` in the scratch folder and makes it the current folder
// until the returned guard goes.
struct WorkingFolder {
    // Generates first and enters the folder last, because the benchmarks find their files by paths
    // relative to the current folder.
    WorkingFolder(const ScratchFolder& scratch, const DataSize& size) : scratch_(scratch), folder_(scratch.path() / size.name)
    {
        std::cerr << "ulv-bench: generating \"" << size.name << "\" (" << size.creatures << " creatures, "
                  << size.spawns << " spawns, " << size.items << " items) in " << placeOf(scratch.path()) << "\n";
        std::string error;
        ulv::gen::Options counts{size.creatures, size.spawns, size.items, 1};
        // A throw here means that this object's destructor does not run; what was already written
        // goes with the scratch folder around it.
        if (!ulv::gen::writeFolder(folder_.string(), counts, error))
            throw std::runtime_error(error);
        fs::current_path(folder_);
    }
    ~WorkingFolder()
    {
        // Steps out before deleting. With a relative --dir, folder_ is also relative to the
        // starting folder, so the removal would look in the wrong place without this.
        std::error_code ec;
        scratch_.leaveFolder();
        fs::remove_all(folder_, ec);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    // A reference, so the scratch folder has to outlive this object. runPlace declares it first
    // for that reason.
    const ScratchFolder& scratch_;
    fs::path folder_;
};

// Every size in one place: the main run measures every workload, the run on
// the disk that --dir names the disk-bound ones and the creature page's
// stalls.
void runPlace(const fs::path& root, bool everything, const Options& options, const Programs& programs,
              Results& results)
{
    ScratchFolder scratch(root);
    // Worked out before a working folder is entered, since the scratch path may be relative to the
    // starting folder.
    const std::string where = placeOf(scratch.path());
    const int stallRuns = std::min(options.repetitions, 5);
    for (const DataSize& size : options.sizes) {
        // Lives for one turn of the loop, so one size at a time takes up room. CoreBench comes
        // after it because its constructor already reads the generated files, and goes before it
        // at the end of the turn.
        WorkingFolder folder(scratch, size);
        CoreBench core(size, programs);
        for (const Workload& w : core.workloads()) {
            if ((!everything && !w.diskBound) || w.name.find(options.only) == std::string::npos)
                continue;
            std::cerr << "ulv-bench: " << w.name << ", " << size.name << ", " << where << "\n";
            // A workload whose program is not there still gets a row, with the reason in its note.
            Row row = w.missing.empty() ? measure(w, size.name, options.repetitions)
                                        : unavailable(w, size.name, w.missing);
            row.where = where;
            results.rows.push_back(std::move(row));
        }
        // Each size overwrites the last, so the table shows the last one in the list: "large" by
        // default.
        if (everything) {
            results.held = core.heldMemory();
            results.heldSize = size.name;
        }
        if (!options.gui)
            continue;
        std::cerr << "ulv-bench: editor buttons, " << size.name << ", " << where << "\n";
        if (everything)
            for (Row& r : measureGui(size, core, options.repetitions, options.only)) {
                r.where = where;
                results.rows.push_back(std::move(r));
            }
        // The one group of editor measurements made in both places; `everything` tells it which of
        // the two runs this is.
        for (Stall& s : measureStalls(size, core.itemCount(), stallRuns, everything, options.only)) {
            s.where = where;
            results.stalls.push_back(std::move(s));
        }
        if (everything)
            for (Stall& s : measureTable(size, stallRuns, options.only, results.tableHeld)) {
                s.where = where;
                results.stalls.push_back(std::move(s));
            }
    }
    // No CoreBench is made at this size, so the item count comes from the size itself. The runs
    // are cut to three at most because each is slow.
    if (options.huge && options.gui) {
        WorkingFolder folder(scratch, kHuge);
        std::cerr << "ulv-bench: editor buttons, " << kHuge.name << ", " << where << "\n";
        for (Stall& s : measureStalls(kHuge, static_cast<std::size_t>(kHuge.items), std::min(options.repetitions, 3),
                                      false, options.only)) {
            s.where = where;
            results.stalls.push_back(std::move(s));
        }
        if (everything)
            for (Stall& s : measureTable(kHuge, stallRuns, options.only, results.tableHeld)) {
                s.where = where;
                results.stalls.push_back(std::move(s));
            }
    }
}

// Sets up the session, measures in memory and then on the disk if one was named, and prints at the
// very end. An exception on the way therefore leaves stdout without tables.
int run(int argc, char** argv, const Options& options)
{
    const auto started = std::chrono::steady_clock::now();
    const fs::path memory = memoryRoot();
    // Checked before the memory run, which comes first and can take minutes.
    if (!options.dir.empty() && !fs::is_directory(options.dir))
        throw std::runtime_error("--dir: " + options.dir + " is not a folder");
    // The editor's settings and Qt's runtime files stay in a folder of ours.
    ScratchFolder session(memory);
    // Declared after `session` so that it is destroyed before the folder its files are in. It
    // stays empty with --no-gui.
    std::unique_ptr<GuiSession> gui;
    if (options.gui)
        gui = std::make_unique<GuiSession>(argc, argv, session.path().string());

    // In the order loader, Python, ulv, which listRead and ulvAgainstReads count on.
    const Programs programs{besideSelf("ulv-bench-load"), options.python, besideSelf("../cli/ulv")};
    Results results;
    runPlace(memory, true, options, programs, results);
    if (!options.dir.empty())
        runPlace(options.dir, false, options, programs, results);

    // Taken before printing, so it covers the generating and measuring of both places.
    const double minutes =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 60;
    std::cout << "ulv-bench, " << today() << ", " << std::thread::hardware_concurrency() << " cores ("
              << processorModel() << "), " << options.repetitions
              << " interleaved runs per workload and what it is compared with, medians; whole run "
              << fixed(minutes, 1) << " min\n\n";
    printRows(results.rows);
    printGrowth(results.rows);
    printStalls(results.stalls);
    printHeld("Memory held per record after loading \"" + results.heldSize + "\" (heap in use, store just loaded)",
              results.held);
    printHeld("Memory the editor holds per creature with the \"Tabela\" page shown, after the creature page's Load "
              "(every malloc in use, Qt's included)",
              results.tableHeld);
    if (options.gui && !guiBuilt())
        std::cout << "\nThis build has no editor (ULV_GUI off): no GUI rows.\n";
    for (const std::string& p : problems())
        std::cout << "\nPROBLEM: " << p << "\n";
    // The status reflects problems found while running, such as wrong counts or files that were
    // not written. A missed target shows in the tables but leaves the status at 0, so a script
    // cannot detect it from there.
    return problems().empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    // Help is recognised as the sole argument. Next to others it is an unknown option, which
    // prints the same usage to stderr and returns 2.
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (!parseArguments(argc, argv, options)) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        // Failures thrown while running end as status 1, apart from the 2 that means wrong
        // arguments.
        return run(argc, argv, options);
    } catch (const std::exception& e) {
        std::cerr << "ulv-bench: " << e.what() << "\n";
        return 1;
    }
}
