#include "spawns/SpawnList.h"

#include "platform/CharClass.h"
#include "platform/CodePage.h"
#include "platform/ControlText.h"
#include "platform/FixedText.h"
#include "platform/Hash128.h"
#include "platform/LastError.h"
#include "platform/ListSize.h"
#include "platform/Numbers.h"
#include "platform/SafeSave.h"
#include "platform/TextFile.h"
#include "platform/TextOutput.h"

#include <algorithm>
#include <array>
#include <cerrno>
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

// The words of a line (up to a zero byte), one blank between them.
std::string wordsOf(std::string_view line)
{
    const char* p = line.data();
    const char* end = p + line.size();
    std::string words;
    for (std::string_view word = nextWord(p, end); !word.empty(); word = nextWord(p, end))
        words.append(words.empty() ? "" : " ").append(word);
    return words;
}

// The comments the writer puts before each entry: "// comment:" and the
// banner of asterisks. Any other comment is gone after a save.
bool isWrittenComment(std::string_view line)
{
    line = line.substr(0, line.find('\0'));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line == "// comment:")
        return true;
    return line.size() > 3 && line.starts_with("// ") && line.find_first_not_of('*', 3) == std::string_view::npos;
}

// Whether the rest of a header line is what the writer puts there: the
// entry's number in brackets (which the writer renumbers), or nothing.
bool isWrittenHeader(std::string_view line)
{
    const char* p = line.data() + 1;
    const char* end = line.data() + line.size();
    const std::string_view word = nextWord(p, end);
    if (word.empty())
        return true;
    std::string_view number = word;
    if (!number.starts_with('['))
        return false;
    number.remove_prefix(1);
    // "#\t[   7]": the blanks of the width split the number from its bracket.
    if (number.empty())
        number = nextWord(p, end);
    if (!number.empty() && number.front() == '-')
        number.remove_prefix(1);
    if (number.size() < 2 || number.back() != ']')
        return false;
    number.remove_suffix(1);
    return std::all_of(number.begin(), number.end(), isCDigit) && nextWord(p, end).empty();
}

// What the integer conversion does to a value that does not stand for
// itself: text after the digits, no digits at all, a number beyond 32 bits.
// Empty when the value is written back as the same number.
std::string numberChange(std::string_view value, std::string_view field)
{
    // Nine digits or fewer always stand for themselves: the common case.
    if (value.size() <= 9 && std::all_of(value.begin(), value.end(), isCDigit))
        return {};
    std::size_t i = value.front() == '+' || value.front() == '-' ? 1 : 0;
    const std::size_t digits = i;
    while (i < value.size() && isCDigit(value[i]))
        ++i;
    if (i == digits || i < value.size())
        return "não é um número inteiro: fica " + std::to_string(atol32(value));
    std::string_view magnitude = value.substr(digits);
    while (magnitude.size() > 1 && magnitude.front() == '0')
        magnitude.remove_prefix(1);
    const std::string_view limit = value.front() == '-' ? "2147483648" : "2147483647";
    if (magnitude.size() > limit.size() || (magnitude.size() == limit.size() && magnitude > limit))
        return "passa do que " + std::string(field) + " guarda: fica " + std::to_string(atol32(value));
    return {};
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
        continuation_ = !lineStart;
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
        while (p != end && isCSpace(*p))
            ++p;
        const bool moreWords = p != end && *p != '\0';
        switch (line.front()) {
        case '/':
            if (!isWrittenComment(line))
                note(lineNumber, line, "é um comentário que salvar não grava (só grava os seus, \"// comment:\")");
            copyComment(line, value);
            break;
        case '#':
            startEntry(lineNumber);
            if (!isWrittenHeader(line))
                note(lineNumber, line, "tem texto depois do \"#\", que salvar não grava");
            break;
        case '\r': break;
        default: setKeyword(keyword, value, lineNumber, line, moreWords); break;
        }
    }

    // The end of the list.
    void finish()
    {
        crLineEnds_.finish();
        if (fault_.empty() && crLineEnds_.found())
            fault_ = kCrOnly;
        // A keyword given again is noted at its earlier line.
        std::stable_sort(notes_.begin(), notes_.end(),
                         [](const SpawnLineNote& a, const SpawnLineNote& b) { return a.line < b.line; });
    }

    std::vector<SpawnLineNote> takeNotes() { return std::move(notes_); }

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

    void note(int line, std::string_view text, std::string what)
    {
        notes_.push_back({line, wordsOf(text), std::move(what)});
    }

    // Entries are numbered by their order in the file, not by their header.
    void startEntry(int line)
    {
        seen_.fill(0);
        ++header_;
        current_ = newEntry_(line);
        if (backup_)
            putHeader(*backup_, header_);
    }

    // A keyword before the first header has no entry to set: ignored, and
    // left out of the backup. What the save would not write back as it
    // stands is noted.
    void setKeyword(std::string_view keyword, std::string_view value, int lineNumber, std::string_view line,
                    bool moreWords)
    {
        const SpawnKeyword* known = findSpawnKeyword(keyword);
        if (!known) {
            if (isBlank(line))
                return;
            if (continuation_)
                note(lineNumber, line, "é o fim de uma linha de mais de 254 caracteres, que salvar não grava");
            else
                note(lineNumber, line,
                     keyword.ends_with(':') ? "não é uma palavra da lista" : "não começa com uma palavra da lista");
            return;
        }
        if (!current_) {
            note(lineNumber, line, "está antes da primeira entrada (a primeira linha com \"#\")");
            return;
        }
        noteValue(*known, keyword, value, lineNumber, line, moreWords);
        setSpawnField(*current_, known->field, value);
        if (backup_) {
            putKeyword(*backup_, keyword);
            *backup_ << value << '\n';
        }
    }

    void noteValue(const SpawnKeyword& known, std::string_view keyword, std::string_view value, int lineNumber,
                   std::string_view line, bool moreWords)
    {
        int& seen = seen_[static_cast<std::size_t>(&known - spawnKeywords().data())];
        if (seen != 0)
            notes_.push_back({seen, std::string(keyword),
                              "aparece de novo na linha " + std::to_string(lineNumber) + ": fica só o último valor"});
        seen = lineNumber;
        const std::string_view field = keyword.substr(0, keyword.size() - 1);
        if (moreWords)
            note(lineNumber, line,
                 "tem mais de uma palavra depois da palavra da lista: fica só '" + std::string(value) + "'");
        if (known.kind == SpawnKind::Number || known.kind == SpawnKind::PointX || known.kind == SpawnKind::PointY ||
            known.kind == SpawnKind::PointRange || known.kind == SpawnKind::PointWait) {
            if (std::string change = numberChange(value, field); !change.empty())
                note(lineNumber, line, std::move(change));
            return;
        }
        const std::size_t width = known.kind == SpawnKind::Text ? sizeof(SpawnName) : sizeof(SpawnText);
        if (value.size() > width)
            note(lineNumber, line,
                 "tem " + std::to_string(value.size()) + " caracteres, e " + std::string(field) + " guarda " +
                     std::to_string(width) + ": ficam os " + std::to_string(width) + " primeiros");
    }

    const std::function<Spawn*(int line)>& newEntry_;
    TextOutput* backup_;
    std::vector<SpawnLineNote> notes_;
    // The line each keyword was last given on in the current entry, 0 when not yet.
    std::array<int, std::size(kSpawnKeywords)> seen_{};
    Spawn* current_ = nullptr;
    int header_ = -1;
    int line_ = 1;
    bool lineStart_ = true;  // whether the next read starts a line
    bool continuation_ = false; // whether the read at hand continues a longer line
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
    // A list over the size limit is refused by the size of the file opened,
    // before any of it is read; no backup is written of it.
    if (std::string tooLarge = listSizeRefusal(file.size()); !tooLarge.empty()) {
        if (notes) {
            notes->fault = std::move(tooLarge);
            notes->tooLarge = true;
        }
        setLastError({});
        return true;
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
            notes->lines = reader.takeNotes();
        }
        setLastError(file.lastError());
        return !file.failed();
    }
    // The backup goes out piece by piece as the list is read. The list is in
    // memory already, so the backup may even replace it; a backup that cannot
    // be written does not stop the reading. It may be read by whoever may
    // read the list, and by no one else.
    SafeWriter backupFile(spawnBackupName(*backupTime), FileKind::newFile,
                          {kCurrentFolder, nullptr, &file.ownership()});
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
        notes->lines = reader.takeNotes();
    }
    if (!backup.finish() || !commitBackup(backupFile, *backupTime)) {
        if (notes)
            notes->backupProblem = backupProblem(*backupTime, backupFile);
    }
    return true;
}

namespace {

// A long text of a note cut to its first characters (single bytes).
std::string cutNoteText(const std::string& text)
{
    constexpr std::size_t kShown = 60;
    return text.size() > kShown ? text.substr(0, kShown - 3) + "..." : text;
}

std::string noteText(const std::string& text, const std::string& what)
{
    return "'" + text + "' " + what;
}

} // namespace

std::string spawnLineNoteText(const SpawnLineNote& note)
{
    return "linha " + std::to_string(note.line) + ": " + noteText(cutNoteText(note.text), note.what);
}

std::string shownSpawnLineNote(const SpawnLineNote& note)
{
    return noteText(escapeControlText(cp1252ToUtf8(cutNoteText(note.text))), note.what);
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
