#include "spawns/Spawn.h"

#include "platform/FixedText.h"
#include "platform/Numbers.h"
#include "platform/SafeSave.h"
#include "platform/TextFile.h"
#include "spawns/Spawns.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <charconv>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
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

// The most bytes one read of the list puts in the backup (a comment line
// whose every character is a line feed), and one written entry (seventeen
// action texts and two names whose every character is a line feed, 26
// numbers, the comment and the header).
constexpr std::size_t kReadLineRoom = 2 * kLineBuffer + 64;
constexpr std::size_t kEntryRoom = 17 * (24 + 2 * sizeof(SpawnText)) + 2 * (24 + 2 * sizeof(SpawnName)) +
                                   26 * (24 + 12) + kEntryComment.size() + kBanner.size() + 32;

// The files are put together in pieces of about this size in one buffer that
// is used again for each piece, so a large list never sits whole in memory
// and the buffer stays in the cache.
constexpr std::size_t kPieceSize = 64 * 1024;

// The buffer of the pieces. Writers ask for room for the longest form of
// what comes next and then write without further checks.
class Pieces {
public:
    using Take = std::function<bool(std::string_view)>;
    Pieces(Take take, std::size_t room)
        : take_(std::move(take)), buffer_(std::make_unique_for_overwrite<char[]>(kPieceSize + room)),
          out_(buffer_.get())
    {
    }

    // Hands on the piece once it is full; false when it is refused.
    bool ready()
    {
        if (static_cast<std::size_t>(out_ - buffer_.get()) < kPieceSize)
            return true;
        return handOn();
    }
    // Hands on what is left; false when it is refused.
    bool finish() { return handOn(); }

    void put(std::string_view text)
    {
        std::memcpy(out_, text.data(), text.size());
        out_ += text.size();
    }
    void put(char c) { *out_++ = c; }
    void put(std::int32_t value) { out_ = std::to_chars(out_, out_ + 12, value).ptr; }
    // Text that may hold a line feed, as a text-mode write puts it on disk:
    // each line feed becomes CR LF.
    void putText(std::string_view text)
    {
        for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos;) {
            put(text.substr(0, lf));
            put(kEol);
            text.remove_prefix(lf + 1);
        }
        put(text);
    }

private:
    bool handOn()
    {
        const std::string_view piece(buffer_.get(), static_cast<std::size_t>(out_ - buffer_.get()));
        out_ = buffer_.get();
        return take_(piece);
    }

    Take take_;
    std::unique_ptr<char[]> buffer_;
    char* out_;
};

// "\t<keyword>\t\t" for keywords of at most 8 characters, one tab fewer for
// longer ones, so that the values of a column line up.
void putKeyword(Pieces& out, std::string_view keyword)
{
    out.put('\t');
    out.put(keyword);
    out.put(keyword.size() <= 8 ? std::string_view("\t\t") : std::string_view("\t"));
}

// "\t<keyword>\t\t<value>\n"; the value holds no line feed (a word or a
// number).
template <typename Value>
void putKeywordLine(Pieces& out, std::string_view keyword, Value value)
{
    putKeyword(out, keyword);
    out.put(value);
    out.put(kEol);
}

// The banner, then "#\t[%4d]\n".
void putHeader(Pieces& out, int number)
{
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    std::size_t width = static_cast<std::size_t>(end - digits);
    out.put(kBanner);
    out.put("#\t[");
    if (width < 4)
        out.put(std::string_view("    ", 4 - width));
    out.put(std::string_view(digits, width));
    out.put(']');
    out.put(kEol);
}

// ---- Reading --------------------------------------------------------------

// White space as the C library's word scanning sees it: blank, \t \n \v \f \r.
// A line is a C string to the code that splits it, so a zero byte ends a
// word as well (and stops every later word too).
enum CharClass : unsigned char { kWordChar = 0, kSpaceChar = 1, kZeroChar = 2 };
constexpr std::array<unsigned char, 256> kCharClass = [] {
    std::array<unsigned char, 256> classes{};
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        classes[c] = kSpaceChar;
    classes[0] = kZeroChar;
    return classes;
}();

unsigned char classOf(char c)
{
    return kCharClass[static_cast<unsigned char>(c)];
}

// The next white-space separated word from `p` on; empty when none is left.
std::string_view nextWord(const char*& p, const char* end)
{
    while (p != end && classOf(*p) == kSpaceChar)
        ++p;
    const char* start = p;
    while (p != end && classOf(*p) == kWordChar)
        ++p;
    return std::string_view(start, static_cast<std::size_t>(p - start));
}

class ListReader {
public:
    ListReader(Spawns& store, Pieces* backup) : store_(store), backup_(backup) {}

    // Reads one read of the list; false when the backup refused a piece.
    bool readLine(std::string_view line)
    {
        if (line.empty() || line.front() == '\0')
            return true;
        const char* p = line.data();
        const char* end = p + line.size();
        std::string_view keyword = nextWord(p, end);
        std::string_view value = nextWord(p, end);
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
        return !backup_ || backup_->ready();
    }

private:
    // Comments the writer makes ("// comment:") are kept; banners ("// ***")
    // and comments without a second word are not.
    void copyComment(std::string_view line, std::string_view value)
    {
        if (value.empty() || value.front() == '*' || !backup_)
            return;
        backup_->put(kEol);
        backup_->put(kEol);
        backup_->putText(line.substr(0, line.find('\0')));
    }

    // Entries are numbered by their order in the file, not by their header.
    void startEntry()
    {
        ++header_;
        current_ = store_.newSpawn();
        if (backup_)
            putHeader(*backup_, header_);
    }

    // A keyword before the first header has no entry to set: ignored, and
    // left out of the backup.
    void setKeyword(std::string_view keyword, std::string_view value)
    {
        const SpawnKeyword* known = findSpawnKeyword(keyword);
        if (!known || !current_)
            return;
        setSpawnField(*current_, known->field, value);
        if (backup_)
            putKeywordLine(*backup_, keyword, value);
    }

    Spawns& store_;
    Pieces* backup_;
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
void putTextLine(Pieces& out, std::string_view keyword, const char (&field)[N])
{
    putKeyword(out, keyword);
    out.putText(textOf(field));
    out.put(kEol);
}

void putActionLine(Pieces& out, std::string_view keyword, const SpawnText& text)
{
    if (text[0] != '\0')
        putTextLine(out, keyword, text);
}

// Start and the valid points are written; Dest stands in with Start's values
// when it is not valid.
bool writesPoint(const Spawn& spawn, int point)
{
    return point == Start || isValidPoint(spawn, point);
}

// The lines of route point `as`, filled from point `from`.
void putPoint(Pieces& out, const Spawn& spawn, int as, int from, bool withAction)
{
    const PointWords& words = kPointWords[as];
    if (withAction)
        putActionLine(out, words.action, spawn.action(from));
    putKeywordLine(out, words.x, spawn.x(from));
    putKeywordLine(out, words.y, spawn.y(from));
    putKeywordLine(out, words.range, writtenRange(spawn.range(from)));
    putKeywordLine(out, words.wait, writtenWait(spawn.wait(from)));
}

void putEntry(Pieces& out, const Spawn& spawn, int number)
{
    out.put(kEntryComment);
    putHeader(out, number);
    putKeywordLine(out, "MinuteGenerate:", spawn.MinuteGenerate);
    putKeywordLine(out, "MaxNumMob:", spawn.MaxNumMob);
    putKeywordLine(out, "MinGroup:", spawn.MinGroup);
    putKeywordLine(out, "MaxGroup:", spawn.MaxGroup);
    for (int i = 0; i < 4; ++i)
        putActionLine(out, kFightWords[i], spawn.fightAction(i));
    for (int i = 0; i < 4; ++i)
        putActionLine(out, kDieWords[i], spawn.dieAction(i));
    for (int i = 0; i < 4; ++i)
        putActionLine(out, kFleeWords[i], spawn.fleeAction(i));
    putTextLine(out, "Leader:", spawn.Leader);
    putTextLine(out, "Follower:", spawn.Follower);
    putKeywordLine(out, "RouteType:", spawn.RouteType);
    putKeywordLine(out, "Formation:", spawn.Formation);
    for (int point = Start; point < Dest; ++point)
        if (writesPoint(spawn, point))
            putPoint(out, spawn, point, point, true);
    bool destValid = isValidPoint(spawn, Dest);
    putPoint(out, spawn, Dest, destValid ? Dest : Start, destValid);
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

// Puts the list's bytes together entry by entry and hands them to `take` in
// pieces, the last one at the end; stops when `take` refuses one. `passed`
// receives the entries written, in order.
bool formatList(const SpawnEntries& entries, std::vector<Spawn*>& passed, Pieces::Take take)
{
    passed.reserve(entries.size());
    Pieces out(std::move(take), kEntryRoom);
    for (const auto& entry : entries) {
        Spawn* spawn = entry.second.get();
        if (spawn && passesSaveTest(*spawn)) {
            putEntry(out, *spawn, static_cast<int>(passed.size()));
            passed.push_back(spawn);
            if (!out.ready())
                return false;
        }
    }
    return out.finish();
}

// The keywords by a small hash of their spelling; every keyword ends in a
// colon.
class KeywordIndex {
public:
    KeywordIndex()
    {
        slots_.fill(kEmpty);
        for (std::size_t i = 0; i < kKeywords.size(); ++i) {
            shortest_ = std::min(shortest_, kKeywords[i].word.size());
            longest_ = std::max(longest_, kKeywords[i].word.size());
            std::size_t slot = hash(kKeywords[i].word);
            while (slots_[slot] != kEmpty)
                slot = (slot + 1) % slots_.size();
            slots_[slot] = static_cast<std::uint8_t>(i);
        }
    }

    const SpawnKeyword* find(std::string_view word) const
    {
        if (word.size() < shortest_ || word.size() > longest_ || word.back() != ':')
            return nullptr;
        for (std::size_t slot = hash(word); slots_[slot] != kEmpty; slot = (slot + 1) % slots_.size()) {
            const SpawnKeyword& keyword = kKeywords[slots_[slot]];
            if (keyword.word == word)
                return &keyword;
        }
        return nullptr;
    }

private:
    static constexpr std::uint8_t kEmpty = 0xFF;

    static std::size_t hash(std::string_view word)
    {
        const auto at = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(word[i])); };
        return (word.size() * 31 + at(0) * 7 + at(word.size() - 2) * 3 + at(word.size() / 2)) % 128;
    }

    std::array<std::uint8_t, 128> slots_;
    std::size_t shortest_ = SIZE_MAX;
    std::size_t longest_ = 0;
};

} // namespace

// ---- Keywords -------------------------------------------------------------

const SpawnKeyword* findSpawnKeyword(std::string_view word)
{
    static const KeywordIndex index;
    return index.find(word);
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

namespace {

// The backup goes in under the first free second from `seconds` on: an
// existing backup, or anything else found under its name, is never replaced.
void commitBackup(ulv::SafeWriter& backup, std::time_t seconds)
{
    backup.commitNew([](long long s) { return spawnBackupName(static_cast<std::time_t>(s)); },
                     static_cast<long long>(seconds));
}

} // namespace

bool readSpawnList(const std::string& path, Spawns& store, std::optional<std::time_t> backupTime,
                   const ulv::Progress& progress)
{
    ulv::TextReader file;
    if (!file.open(path, progress)) {
        if (backupTime) {
            ulv::SafeWriter backup(spawnBackupName(*backupTime), ulv::FileKind::newFile);
            if (backup.write(ulv::toCrLf("Err, open " + path + ".")))
                commitBackup(backup, *backupTime);
        }
        return false;
    }
    if (!backupTime) {
        ListReader reader(store, nullptr);
        std::string_view line;
        while (file.readLine(line, kLineBuffer))
            reader.readLine(line);
        return true;
    }
    // The backup goes out piece by piece as the list is read. The list is in
    // memory already, so the backup may even replace it; a backup that cannot
    // be written does not stop the reading.
    ulv::SafeWriter backupFile(spawnBackupName(*backupTime), ulv::FileKind::newFile);
    Pieces backup([&](std::string_view piece) { return backupFile.write(piece); }, kReadLineRoom);
    ListReader reader(store, &backup);
    std::string_view line;
    while (file.readLine(line, kLineBuffer))
        reader.readLine(line);
    if (backup.finish())
        commitBackup(backupFile, *backupTime);
    return true;
}

std::string spawnTextFault(std::string_view bytes, bool anyNulByte)
{
    using namespace std::string_view_literals;
    if (bytes.starts_with("\xFF\xFE\0\0"sv) || bytes.starts_with("\0\0\xFE\xFF"sv))
        return "o arquivo está em UTF-32";
    if (bytes.starts_with("\xFF\xFE"sv) || bytes.starts_with("\xFE\xFF"sv))
        return "o arquivo está em UTF-16";
    // Wide text without a mark: a NUL beside nearly every character.
    const auto nulBytes = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\0'));
    if (nulBytes > 0 && nulBytes * 4 >= bytes.size())
        return "o arquivo parece estar em UTF-16 ou UTF-32";
    if (anyNulByte && nulBytes > 0)
        return "o arquivo contém bytes nulos";
    if (bytes.find('\r') != std::string_view::npos && bytes.find('\n') == std::string_view::npos)
        return "as linhas terminam só com CR, sem LF";
    return {};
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

int writeSpawnList(const std::string& path, const SpawnEntries& entries, bool* failed, std::string* reason)
{
    std::vector<Spawn*> passed;
    ulv::SafeWriter file(path);
    const bool ok =
        formatList(entries, passed, [&](std::string_view piece) { return file.write(piece); }) && file.commit();
    if (failed)
        *failed = !ok;
    if (reason)
        *reason = file.error();
    if (!ok)
        return 0;
    for (Spawn* spawn : passed)
        storeWrittenDefaults(*spawn);
    return static_cast<int>(passed.size());
}
