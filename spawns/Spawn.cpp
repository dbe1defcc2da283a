#include "spawns/Spawn.h"

#include "platform/FixedText.h"
#include "platform/Numbers.h"
#include "platform/SafeSave.h"
#include "platform/TextFile.h"
#include "spawns/Spawns.h"

#include <array>
#include <charconv>
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

// ---- Keyword table --------------------------------------------------------

constexpr std::array<SpawnKeyword, 45> kKeywords = {{
    {"MinuteGenerate:", &Spawn::MinuteGenerate},
    {"MaxNumMob:", &Spawn::MaxNumMob},
    {"MinGroup:", &Spawn::MinGroup},
    {"MaxGroup:", &Spawn::MaxGroup},
    {"StartAction:", &Spawn::StartAction},
    {"Segment1Action:", &Spawn::Segment1Action},
    {"Segment2Action:", &Spawn::Segment2Action},
    {"Segment3Action:", &Spawn::Segment3Action},
    {"DestAction:", &Spawn::DestAction},
    {"FightAction1:", &Spawn::FightAction1},
    {"FightAction2:", &Spawn::FightAction2},
    {"FightAction3:", &Spawn::FightAction3},
    {"FightAction4:", &Spawn::FightAction4},
    {"DieAction1:", &Spawn::DieAction1},
    {"DieAction2:", &Spawn::DieAction2},
    {"DieAction3:", &Spawn::DieAction3},
    {"DieAction4:", &Spawn::DieAction4},
    {"FleeAction1:", &Spawn::FleeAction1},
    {"FleeAction2:", &Spawn::FleeAction2},
    {"FleeAction3:", &Spawn::FleeAction3},
    {"FleeAction4:", &Spawn::FleeAction4},
    {"RouteType:", &Spawn::RouteType},
    {"Formation:", &Spawn::Formation},
    {"StartRange:", &Spawn::StartRange},
    {"StartX:", &Spawn::StartX},
    {"StartY:", &Spawn::StartY},
    {"StartWait:", &Spawn::StartWait},
    {"Segment1Range:", &Spawn::Segment1Range},
    {"Segment1X:", &Spawn::Segment1X},
    {"Segment1Y:", &Spawn::Segment1Y},
    {"Segment1Wait:", &Spawn::Segment1Wait},
    {"Segment2Range:", &Spawn::Segment2Range},
    {"Segment2X:", &Spawn::Segment2X},
    {"Segment2Y:", &Spawn::Segment2Y},
    {"Segment2Wait:", &Spawn::Segment2Wait},
    {"Segment3Range:", &Spawn::Segment3Range},
    {"Segment3X:", &Spawn::Segment3X},
    {"Segment3Y:", &Spawn::Segment3Y},
    {"Segment3Wait:", &Spawn::Segment3Wait},
    {"DestRange:", &Spawn::DestRange},
    {"DestX:", &Spawn::DestX},
    {"DestY:", &Spawn::DestY},
    {"DestWait:", &Spawn::DestWait},
    {"Leader:", &Spawn::Leader},
    {"Follower:", &Spawn::Follower},
}};

// The writer's keywords of each route point, and of the action texts.
struct PointWords {
    std::string_view action, x, y, range, wait;
};
constexpr PointWords kPointWords[kRoutePointCount] = {
    {"StartAction:", "StartX:", "StartY:", "StartRange:", "StartWait:"},
    {"Segment1Action:", "Segment1X:", "Segment1Y:", "Segment1Range:", "Segment1Wait:"},
    {"Segment2Action:", "Segment2X:", "Segment2Y:", "Segment2Range:", "Segment2Wait:"},
    {"Segment3Action:", "Segment3X:", "Segment3Y:", "Segment3Range:", "Segment3Wait:"},
    {"DestAction:", "DestX:", "DestY:", "DestRange:", "DestWait:"},
};
constexpr std::string_view kFightWords[4] = {"FightAction1:", "FightAction2:", "FightAction3:", "FightAction4:"};
constexpr std::string_view kDieWords[4] = {"DieAction1:", "DieAction2:", "DieAction3:", "DieAction4:"};
constexpr std::string_view kFleeWords[4] = {"FleeAction1:", "FleeAction2:", "FleeAction3:", "FleeAction4:"};

// ---- Line formats ---------------------------------------------------------

// Each read takes what fgets with a 255-byte buffer takes: at most 254
// characters, the line end counted.
constexpr std::size_t kLineBuffer = 255;
// Both files are built as they go to disk: the line ends of a text-mode
// write, CR LF, are put in directly rather than converted afterwards.
constexpr std::string_view kEol = "\r\n";
constexpr std::string_view kBanner = "// ********************************************\r\n";
constexpr std::string_view kEntryComment = "\r\n\r\n// comment:\r\n";

// Text that may hold a line feed, as a text-mode write puts it on disk: each
// line feed becomes CR LF.
void appendText(std::string& out, std::string_view text)
{
    if (text.find('\n') == std::string_view::npos)
        out += text;
    else
        out += ulv::toCrLf(text);
}

// "\t<keyword>\t\t<value>\n" for keywords of at most 8 characters, one tab
// fewer for longer ones, so the values of a column line up. The value holds
// no line feed (a word or a number).
void appendKeywordLine(std::string& out, std::string_view keyword, std::string_view value)
{
    out += '\t';
    out += keyword;
    out += keyword.size() <= 8 ? "\t\t" : "\t";
    out += value;
    out += kEol;
}

void appendKeywordLine(std::string& out, std::string_view keyword, std::int32_t value)
{
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    appendKeywordLine(out, keyword, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// The banner, then "#\t[%4d]\n".
void appendHeader(std::string& out, int number)
{
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    std::size_t width = static_cast<std::size_t>(end - digits);
    out += kBanner;
    out += "#\t[";
    if (width < 4)
        out.append(4 - width, ' ');
    out.append(digits, width);
    out += "]";
    out += kEol;
}

// ---- Reading --------------------------------------------------------------

// White space as the C library's word scanning sees it.
bool isCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r'); // blank, \t \n \v \f \r
}

// The next white-space separated word from `pos` on; empty when none is left.
// A line is a C string to the code that splits it: a zero byte ends it, and
// stops every later word too.
std::string_view nextWord(std::string_view line, std::size_t& pos)
{
    while (pos < line.size() && isCSpace(line[pos]))
        ++pos;
    std::size_t start = pos;
    while (pos < line.size() && line[pos] != '\0' && !isCSpace(line[pos]))
        ++pos;
    return line.substr(start, pos - start);
}

class ListReader {
public:
    ListReader(Spawns& store, std::string& backup) : store_(store), backup_(backup) {}

    void readLine(std::string_view line)
    {
        if (line.empty() || line.front() == '\0')
            return;
        std::size_t pos = 0;
        std::string_view keyword = nextWord(line, pos);
        std::string_view value = nextWord(line, pos);
        switch (line.front()) {
        case '/':
            copyComment(line, value);
            break;
        case '#':
            startEntry();
            break;
        case '\r':
            break;
        default:
            setKeyword(keyword, value);
            break;
        }
    }

private:
    // Comments the writer makes ("// comment:") are kept; banners ("// ***")
    // and comments without a second word are not.
    void copyComment(std::string_view line, std::string_view value)
    {
        if (value.empty() || value.front() == '*')
            return;
        backup_ += kEol;
        backup_ += kEol;
        appendText(backup_, line.substr(0, line.find('\0')));
    }

    // Entries are numbered by their order in the file, not by their header.
    void startEntry()
    {
        ++header_;
        current_ = store_.newSpawn();
        appendHeader(backup_, header_);
    }

    // A keyword before the first header has no entry to set: ignored, and
    // left out of the backup.
    void setKeyword(std::string_view keyword, std::string_view value)
    {
        const SpawnKeyword* known = findSpawnKeyword(keyword);
        if (!known || !current_)
            return;
        setSpawnField(*current_, known->field, value);
        appendKeywordLine(backup_, keyword, value);
    }

    Spawns& store_;
    std::string& backup_;
    Spawn* current_ = nullptr;
    int header_ = -1;
};

// ---- Writing --------------------------------------------------------------

// A copy-free view of a text field; the same rule as ulv::getFixed.
template <std::size_t N>
std::string_view textOf(const char (&field)[N])
{
    return std::string_view(field, ::strnlen(field, N));
}

// A text field's line; the field may hold anything an edit put there.
template <std::size_t N>
void appendTextLine(std::string& out, std::string_view keyword, const char (&field)[N])
{
    out += '\t';
    out += keyword;
    out += keyword.size() <= 8 ? "\t\t" : "\t";
    appendText(out, textOf(field));
    out += kEol;
}

void appendActionLine(std::string& out, std::string_view keyword, const SpawnText& text)
{
    if (text[0] != '\0')
        appendTextLine(out, keyword, text);
}

// Start and the valid points are written; Dest stands in with Start's values
// when it is not valid.
bool writesPoint(const Spawn& spawn, int point)
{
    return point == Start || isValidPoint(spawn, point);
}

// The lines of route point `as`, filled from point `from`.
void appendPoint(std::string& out, const Spawn& spawn, int as, int from, bool withAction)
{
    const PointWords& words = kPointWords[as];
    if (withAction)
        appendActionLine(out, words.action, spawn.action(from));
    appendKeywordLine(out, words.x, spawn.x(from));
    appendKeywordLine(out, words.y, spawn.y(from));
    appendKeywordLine(out, words.range, writtenRange(spawn.range(from)));
    appendKeywordLine(out, words.wait, writtenWait(spawn.wait(from)));
}

void appendEntry(std::string& out, const Spawn& spawn, int number)
{
    out += kEntryComment;
    appendHeader(out, number);
    appendKeywordLine(out, "MinuteGenerate:", spawn.MinuteGenerate);
    appendKeywordLine(out, "MaxNumMob:", spawn.MaxNumMob);
    appendKeywordLine(out, "MinGroup:", spawn.MinGroup);
    appendKeywordLine(out, "MaxGroup:", spawn.MaxGroup);
    for (int i = 0; i < 4; ++i)
        appendActionLine(out, kFightWords[i], spawn.fightAction(i));
    for (int i = 0; i < 4; ++i)
        appendActionLine(out, kDieWords[i], spawn.dieAction(i));
    for (int i = 0; i < 4; ++i)
        appendActionLine(out, kFleeWords[i], spawn.fleeAction(i));
    appendTextLine(out, "Leader:", spawn.Leader);
    appendTextLine(out, "Follower:", spawn.Follower);
    appendKeywordLine(out, "RouteType:", spawn.RouteType);
    appendKeywordLine(out, "Formation:", spawn.Formation);
    for (int point = Start; point < Dest; ++point)
        if (writesPoint(spawn, point))
            appendPoint(out, spawn, point, point, true);
    bool destValid = isValidPoint(spawn, Dest);
    appendPoint(out, spawn, Dest, destValid ? Dest : Start, destValid);
}

void storeWrittenDefaults(Spawn& spawn)
{
    for (int point = Start; point <= Dest; ++point) {
        if (writesPoint(spawn, point)) {
            spawn.range(point) = writtenRange(spawn.range(point));
            spawn.wait(point) = writtenWait(spawn.wait(point));
        }
    }
}

// The list is put together in pieces of about this size in one buffer that
// is used again for each piece, so a large list never sits whole in memory.
constexpr std::size_t kPieceSize = 64 * 1024;

// Puts the list's bytes together entry by entry and hands them to `take` in
// pieces, the last one at the end; stops when `take` refuses one. `passed`
// receives the entries written, in order.
template <typename Take>
bool formatList(const SpawnEntries& entries, std::vector<Spawn*>& passed, Take take)
{
    passed.reserve(entries.size());
    std::string out;
    out.reserve(kPieceSize + 4096); // a piece and one more entry of about 700 bytes
    for (const auto& entry : entries) {
        Spawn* spawn = entry.second.get();
        if (spawn && passesSaveTest(*spawn)) {
            appendEntry(out, *spawn, static_cast<int>(passed.size()));
            passed.push_back(spawn);
            if (out.size() >= kPieceSize) {
                if (!take(std::string_view(out)))
                    return false;
                out.clear();
            }
        }
    }
    return take(std::string_view(out));
}

} // namespace

// ---- Keywords -------------------------------------------------------------

const SpawnKeyword* findSpawnKeyword(std::string_view word)
{
    static const auto byWord = [] {
        std::unordered_map<std::string_view, const SpawnKeyword*> map;
        for (const auto& keyword : kKeywords)
            map.emplace(keyword.word, &keyword);
        return map;
    }();
    auto it = byWord.find(word);
    return it == byWord.end() ? nullptr : it->second;
}

void setSpawnField(Spawn& spawn, const SpawnField& field, std::string_view value)
{
    std::visit(
        [&](auto member) {
            auto& target = spawn.*member;
            if constexpr (std::is_same_v<decltype(member), std::int32_t Spawn::*>)
                target = ulv::atol32(value);
            else
                ulv::setFixed(target, value);
        },
        field);
}

// ---- Save test and route points -------------------------------------------

bool isMapCoordinate(std::int32_t value)
{
    return value >= 1 && value <= 4095;
}

bool isValidPoint(const Spawn& spawn, int point)
{
    return isMapCoordinate(spawn.x(point)) && isMapCoordinate(spawn.y(point));
}

unsigned saveTestFaults(const Spawn& spawn)
{
    unsigned faults = 0;
    if (spawn.MinuteGenerate == 0)
        faults |= kMinuteGenerateZero;
    if (spawn.MaxNumMob <= 0)
        faults |= kMaxNumMobNotPositive;
    if (spawn.MinGroup < 0)
        faults |= kMinGroupNegative;
    if (spawn.MaxGroup < 0)
        faults |= kMaxGroupNegative;
    if (!isMapCoordinate(spawn.StartX))
        faults |= kStartXOffMap;
    if (!isMapCoordinate(spawn.StartY))
        faults |= kStartYOffMap;
    return faults;
}

bool passesSaveTest(const Spawn& spawn)
{
    return saveTestFaults(spawn) == 0;
}

std::int32_t writtenRange(std::int32_t range)
{
    return range < 1 ? kDefaultRange : range;
}

std::int32_t writtenWait(std::int32_t wait)
{
    return wait < 1 ? kDefaultWait : wait;
}

// ---- Reading and writing --------------------------------------------------

std::string spawnBackupName(std::time_t seconds)
{
    return "spawn[" + std::to_string(static_cast<long long>(seconds)) + "].BKP.txt";
}

bool readSpawnList(const std::string& path, Spawns& store, const std::string& backupPath)
{
    std::string backup;
    ulv::TextReader file;
    bool opened = file.open(path);
    if (opened) {
        ListReader reader(store, backup);
        std::string line;
        while (file.readLine(line, kLineBuffer))
            reader.readLine(line);
    } else {
        appendText(backup, "Err, open " + path + ".");
    }
    if (!backupPath.empty())
        ulv::writeBinaryFile(backupPath, backup);
    return opened;
}

std::string spawnListBytes(const SpawnEntries& entries, int& written)
{
    std::vector<Spawn*> passed;
    std::string bytes;
    formatList(entries, passed, [&](std::string_view piece) {
        bytes += piece;
        return true;
    });
    written = static_cast<int>(passed.size());
    return bytes;
}

int writeSpawnList(const std::string& path, const SpawnEntries& entries, bool* failed)
{
    std::vector<Spawn*> passed;
    ulv::SafeWriter file(path);
    const bool ok =
        formatList(entries, passed, [&](std::string_view piece) { return file.write(piece); }) && file.commit();
    if (failed)
        *failed = !ok;
    if (!ok)
        return 0;
    for (Spawn* spawn : passed)
        storeWrittenDefaults(*spawn);
    return static_cast<int>(passed.size());
}
