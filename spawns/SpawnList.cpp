#include "spawns/SpawnList.h"

#include "platform/CharClass.h"
#include "platform/FixedText.h"
#include "platform/Hash128.h"
#include "platform/LastError.h"
#include "platform/SafeSave.h"
#include "platform/TextFile.h"
#include "platform/TextOutput.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <cstring>
#include <vector>

namespace ulv {


namespace {

// Each read takes what fgets with a 255-byte buffer takes: at most 254
// characters, the line end counted.
constexpr std::size_t kLineBuffer = 255;
constexpr std::string_view kBanner = "// ********************************************\n";

// "\t<keyword>\t\t" for keywords of at most 8 characters, one tab fewer for
// longer ones, so that the values of a column line up.
void putKeyword(TextOutput& out, std::string_view keyword)
{
    out << '\t' << keyword << (keyword.size() <= 8 ? "\t\t" : "\t");
}

// The banner, then "#\t[%4d]\n".
void putHeader(TextOutput& out, int number)
{
    const std::string digits = std::to_string(number);
    out << kBanner << "#\t[" << std::string(digits.size() < 4 ? 4 - digits.size() : 0, ' ') << digits << "]\n";
}

// ---- Reading --------------------------------------------------------------

// The next white-space separated word from `p` on, white space as the C
// library's word scanning sees it; empty when none is left. A line is a C
// string to the code that splits it, so a zero byte ends a word as well (and
// stops every later word too).
std::string_view nextWord(const char*& p, const char* end)
{
    while (p != end && isCSpace(*p))
        ++p;
    const char* start = p;
    while (p != end && *p != '\0' && !isCSpace(*p))
        ++p;
    return std::string_view(start, static_cast<std::size_t>(p - start));
}

// Wide text (a NUL beside nearly every character) and line ends of CR
// alone, looked for in every piece of the list rather than in its start only:
// a list that turns into either part way through would otherwise be read in
// part, and its save would drop the rest. Both are told by their shape, so
// that a stray NUL or CR in a list of good lines (or in binary garbage) does
// not count: wide text in a piece of some length, and CR-only line ends by a
// CR before the start of a line of the list (a tab, "#" or "/") at least
// three times in one piece.
std::string pieceTextFault(std::string_view piece)
{
    constexpr std::size_t kShortestWide = 16;
    constexpr int kCrLineEnds = 3;
    const auto nulBytes = static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\0'));
    if (piece.size() >= kShortestWide && nulBytes * 4 >= piece.size())
        return "o arquivo parece estar em UTF-16 ou UTF-32";
    int crLineEnds = 0;
    for (std::size_t cr = piece.find('\r'); cr != std::string_view::npos; cr = piece.find('\r', cr + 1)) {
        const char next = cr + 1 < piece.size() ? piece[cr + 1] : '\n';
        if ((next == '\t' || next == '#' || next == '/') && ++crLineEnds == kCrLineEnds)
            return "as linhas terminam só com CR, sem LF";
    }
    return {};
}

// Line ends of CR alone, told by what follows one: a CR after text and not
// followed by LF, then any indentation, then a keyword of the list. The
// reader takes what follows such a CR as more words of the line before it,
// so the keyword line (and every line up to the next LF) would be lost. A CR
// that starts a line is the format's blank line, not counted. Fed the reads
// of the list in order, so that a CR, its indentation and the keyword may
// fall in different reads.
class CrLineEnds {
public:
    void add(std::string_view piece)
    {
        for (std::size_t i = 0; i < piece.size() && !found_;) {
            if (state_ == State::text) {
                const std::size_t cr = piece.find('\r', i);
                if (cr == std::string_view::npos)
                    break;
                if ((cr > 0 ? piece[cr - 1] : last_) != '\n')
                    state_ = State::cr;
                i = cr + 1;
                continue;
            }
            step(piece[i++]);
        }
        if (!piece.empty())
            last_ = piece.back();
    }
    // The end of the list ends a word as well.
    void finish()
    {
        if (state_ == State::word)
            endWord(State::text);
    }
    bool found() const { return found_; }

private:
    enum class State { text, cr, word };
    // No keyword is this long.
    static constexpr std::size_t kLongestWord = 32;

    void step(char c)
    {
        if (state_ == State::cr) {
            if (c == '\n') { // CR LF: a line end as it should be
                state_ = State::text;
                return;
            }
            state_ = State::word;
            word_.clear();
        }
        if (c == '\r')
            endWord(State::cr);
        else if (word_.empty() && c != '\n' && isCSpace(c))
            return; // the indentation
        else if (c == '\0' || isCSpace(c))
            endWord(State::text);
        else if (word_.size() < kLongestWord)
            word_.push_back(c);
        else
            state_ = State::text;
    }

    void endWord(State next)
    {
        found_ = found_ || findSpawnKeyword(word_) != nullptr;
        word_.clear();
        state_ = next;
    }

    State state_ = State::text;
    char last_ = '\n'; // the character before the next read; the list starts a line
    std::string word_;
    bool found_ = false;
};

// Whether a line holds nothing the reader could take: white space, NULs.
bool isBlank(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return c == '\0' || isCSpace(c); });
}

class ListReader {
public:
    ListReader(const std::function<Spawn*(int line)>& newEntry, TextOutput* backup) : newEntry_(newEntry), backup_(backup) {}

    // Why the list was not read whole: wide text or CR-only line ends in any
    // piece, lines that are neither blank nor comments with no entry header
    // anywhere, or a line that looks like an indented header. Empty when it
    // was.
    std::string fault() const
    {
        if (!fault_.empty())
            return fault_;
        if (header_ < 0 && contentLines_)
            return "nenhuma entrada: nenhuma linha começa com \"#\"";
        if (indentedHeader_ > 0)
            return "a linha " + std::to_string(indentedHeader_) +
                   " tem espaço ou tabulação antes do \"#\" e não é lida como cabeçalho de entrada";
        return {};
    }

    void readLine(std::string_view line)
    {
        if (fault_.empty())
            fault_ = pieceTextFault(line);
        crLineEnds_.add(line);
        if (fault_.empty() && crLineEnds_.found())
            fault_ = kCrOnly;
        if (!line.empty() && line.front() != '/' && !isBlank(line))
            ++contentLines_;
        // A read without its line feed is the start of a longer line.
        const int lineNumber = line_;
        const bool lineStart = lineStart_;
        lineStart_ = !line.empty() && line.back() == '\n';
        if (lineStart_)
            ++line_;
        if (lineStart && indentedHeader_ == 0 && isIndentedHeader(line))
            indentedHeader_ = lineNumber;
        if (line.empty() || line.front() == '\0')
            return;
        const char* p = line.data();
        const char* end = p + line.size();
        std::string_view keyword = nextWord(p, end);
        std::string_view value = nextWord(p, end);
        switch (line.front()) {
        case '/': copyComment(line, value); break;
        case '#': startEntry(lineNumber); break;
        case '\r': break;
        default: setKeyword(keyword, value); break;
        }
    }

    // The end of the list.
    void finish()
    {
        crLineEnds_.finish();
        if (fault_.empty() && crLineEnds_.found())
            fault_ = kCrOnly;
    }

private:
    static constexpr char kCrOnly[] = "as linhas terminam só com CR, sem LF";

    // White space, then "#": a header to whoever wrote it, but not to the
    // reader, which would give its keyword lines to the entry before it.
    static bool isIndentedHeader(std::string_view line)
    {
        const auto first = std::find_if(line.begin(), line.end(), [](char c) { return c == '\n' || !isCSpace(c); });
        return first != line.begin() && first != line.end() && *first == '#';
    }

    // Comments the writer makes ("// comment:") are kept; banners ("// ***")
    // and comments without a second word are not.
    void copyComment(std::string_view line, std::string_view value)
    {
        if (value.empty() || value.front() == '*' || !backup_)
            return;
        *backup_ << "\n\n" << line.substr(0, line.find('\0'));
    }

    // Entries are numbered by their order in the file, not by their header.
    void startEntry(int line)
    {
        ++header_;
        current_ = newEntry_(line);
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
        if (backup_) {
            putKeyword(*backup_, keyword);
            *backup_ << value << '\n';
        }
    }

    const std::function<Spawn*(int line)>& newEntry_;
    TextOutput* backup_;
    Spawn* current_ = nullptr;
    int header_ = -1;
    int line_ = 1;
    bool lineStart_ = true;  // whether the next read starts a line
    int indentedHeader_ = 0; // the first line that looks like an indented header
    std::size_t contentLines_ = 0;
    CrLineEnds crLineEnds_;
    std::string fault_;
};

// ---- Writing --------------------------------------------------------------

// A text field's line; the field may hold anything an edit put there, line
// feeds included.
template <std::size_t N>
void putTextLine(TextOutput& out, std::string_view keyword, const char (&field)[N])
{
    putKeyword(out, keyword);
    out << std::string_view(field, ::strnlen(field, N)) << '\n';
}

void putNumberLine(TextOutput& out, std::string_view keyword, std::int32_t value)
{
    putKeyword(out, keyword);
    out << value << '\n';
}

// Start and the valid points are written; Dest stands in with Start's values
// when it is not valid.
bool writesPoint(const Spawn& spawn, RoutePoint point)
{
    return point == RoutePoint::Start || isValidPoint(spawn, point);
}

void putEntry(TextOutput& out, const Spawn& spawn, int number)
{
    out << "\n\n// comment:\n";
    putHeader(out, number);
    const bool destValid = isValidPoint(spawn, RoutePoint::Dest);
    for (const SpawnKeyword& keyword : spawnKeywords()) {
        // The point whose values a route point's line carries.
        RoutePoint from = keyword.point.value_or(RoutePoint::Start);
        if (keyword.point == RoutePoint::Dest && !destValid)
            from = RoutePoint::Start;
        else if (keyword.point && !writesPoint(spawn, *keyword.point))
            continue;
        const std::string_view word = keyword.word;
        switch (keyword.kind) {
        case SpawnKind::Number: putNumberLine(out, word, spawn.*std::get<std::int32_t Spawn::*>(keyword.field)); break;
        case SpawnKind::Text: putTextLine(out, word, spawn.*std::get<SpawnName Spawn::*>(keyword.field)); break;
        case SpawnKind::Action:
            if (const SpawnText& text = spawn.*std::get<SpawnText Spawn::*>(keyword.field); text[0] != '\0')
                putTextLine(out, word, text);
            break;
        case SpawnKind::PointAction:
            if (from == keyword.point && spawn.action(from)[0] != '\0')
                putTextLine(out, word, spawn.action(from));
            break;
        case SpawnKind::PointX: putNumberLine(out, word, spawn.x(from)); break;
        case SpawnKind::PointY: putNumberLine(out, word, spawn.y(from)); break;
        case SpawnKind::PointRange: putNumberLine(out, word, writtenRange(spawn.range(from))); break;
        case SpawnKind::PointWait: putNumberLine(out, word, writtenWait(spawn.wait(from))); break;
        }
    }
}

// Writes the entries that pass the save test to `out`; `passed` receives
// their numbers, in order. False when the output refused its bytes.
bool formatList(const SpawnEntries& entries, std::vector<int>& passed, TextOutput& out)
{
    passed.reserve(entries.size());
    for (const auto& [number, spawn] : entries) {
        if (spawn && passesSaveTest(*spawn)) {
            putEntry(out, *spawn, static_cast<int>(passed.size()));
            passed.push_back(number);
        }
    }
    return out.finish();
}

// The backup goes in under the first free second from `seconds` on: an
// existing backup, or anything else found under its name, is never replaced.
bool commitBackup(SafeWriter& backup, std::time_t seconds)
{
    return backup.commitNew([](long long s) { return spawnBackupName(static_cast<std::time_t>(s)); },
                     static_cast<long long>(seconds));
}

// A backup whose every name was taken says so rather than "already exists".
std::string backupProblem(std::time_t seconds, const SafeWriter& backup)
{
    const std::string reason = backup.errorNumber() == EEXIST ? "todos os nomes a partir deste já estão ocupados"
                                                              : backup.lastError();
    return "A cópia de segurança " + spawnBackupName(seconds) + " não foi gravada: " + reason + ".";
}

} // namespace

std::string spawnBackupName(std::time_t seconds)
{
    return "spawn[" + std::to_string(static_cast<long long>(seconds)) + "].BKP.txt";
}

bool readSpawnList(const std::string& path, const std::function<Spawn*(int line)>& newEntry,
                   std::optional<std::time_t> backupTime, const Progress& progress, SpawnReadNotes* notes)
{
    TextReader file;
    StreamHash read;
    file.observeBytes([&read](std::string_view bytes) { read.add(bytes); });
    if (!file.open(path, progress)) {
        if (backupTime) {
            SafeWriter backup(spawnBackupName(*backupTime), FileKind::newFile);
            if (backup.write(toCrLf("Err, open " + path + ".")))
                commitBackup(backup, *backupTime);
        }
        setLastError(file.lastError());
        return false;
    }
    if (!backupTime) {
        ListReader reader(newEntry, nullptr);
        std::string_view line;
        while (file.readLine(line, kLineBuffer))
            reader.readLine(line);
        reader.finish();
        if (notes) {
            notes->fault = reader.fault();
            notes->fingerprint = read.value();
        }
        setLastError(file.lastError());
        return !file.failed();
    }
    // The backup goes out piece by piece as the list is read. The list is in
    // memory already, so the backup may even replace it; a backup that cannot
    // be written does not stop the reading. It may be read by whoever may
    // read the list, and by no one else.
    const struct stat list = file.status();
    SafeWriter backupFile(spawnBackupName(*backupTime), FileKind::newFile, {kCurrentFolder, nullptr, &list});
    TextOutput backup([&](std::string_view piece) { return backupFile.write(piece); });
    ListReader reader(newEntry, &backup);
    std::string_view line;
    while (file.readLine(line, kLineBuffer))
        reader.readLine(line);
    reader.finish();
    // A list the disk failed to give whole leaves no backup of its start.
    setLastError(file.lastError());
    if (file.failed())
        return false;
    if (notes) {
        notes->fault = reader.fault();
        notes->fingerprint = read.value();
    }
    if (!backup.finish() || !commitBackup(backupFile, *backupTime)) {
        if (notes)
            notes->backupProblem = backupProblem(*backupTime, backupFile);
    }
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
    std::vector<int> passed;
    std::string bytes;
    TextOutput out([&](std::string_view piece) {
        bytes += piece;
        return true;
    });
    formatList(entries, passed, out);
    written = static_cast<int>(passed.size());
    return bytes;
}

void storeWrittenDefaults(Spawn& spawn)
{
    for (RoutePoint point : kRoutePoints) {
        if (writesPoint(spawn, point)) {
            spawn.range(point) = writtenRange(spawn.range(point));
            spawn.wait(point) = writtenWait(spawn.wait(point));
        }
    }
}

WrittenSpawnList writeSpawnList(const std::string& path, const SpawnEntries& entries, const SaveOptions& options)
{
    WrittenSpawnList list;
    SafeWriter file(path, FileKind::data, options);
    StreamHash written;
    TextOutput out([&](std::string_view piece) {
        written.add(piece);
        return file.write(piece);
    });
    const bool ok = formatList(entries, list.numbers, out) && file.commit();
    setLastError(file.lastError());
    if (!ok)
        return {};
    list.entries = static_cast<int>(list.numbers.size());
    list.fingerprint = written.value();
    list.identity = file.identity();
    return list;
}

} // namespace ulv
