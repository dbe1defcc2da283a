// ulv creatures: every creature file of a folder as one table, and a table
// (edited in a spreadsheet) written back.

#include "cli/Commands.h"
#include "cli/CreatureTable.h"
#include "cli/Output.h"
#include "creatures/Creatures.h"
#include "creatures/Mob.h"
#include "platform/CodePage.h"
#include "platform/FileBytes.h"
#include "platform/FileIdentity.h"
#include "platform/Folder.h"
#include "platform/HeldFolder.h"
#include "platform/OldCopy.h"
#include "platform/SafeSave.h"
#include "platform/SystemError.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unordered_set>
#include <unistd.h>

namespace ulv::cli {

namespace {

// What a spreadsheet's "CSV UTF-8" starts with.
constexpr std::string_view kUtf8Bom = "\xef\xbb\xbf";

std::string npcFolder(const std::string& folder) { return (folder == "." ? "" : folder + "/") + "npc/"; }

// The low half of the fingerprint a version cell (see versionText) holds.
std::uint64_t versionKey(std::string_view version)
{
    std::uint64_t low = 0;
    std::from_chars(version.data() + 17, version.data() + version.size(), low, 16);
    return low;
}

// How long apply waits for another writer's lock of the folder by default.
constexpr double kDefaultWait = 30;

// The seconds of --wait: a number, 0 or more.
bool waitSeconds(const std::string& text, double& seconds)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, seconds);
    return !text.empty() && ec == std::errc() && p == end && seconds >= 0;
}

// The creature folder of a working folder, opened once as the editor opens
// it (following only links of the user or root, npc/ relative to the
// working folder, whose lock stands for it); every file is then read and
// written relative to this handle, so a folder renamed or swapped meanwhile
// redirects nothing. Each file is read with one call: a table of twenty
// thousand files pays for every system call.
class CreatureFolder {
public:
    explicit CreatureFolder(const std::string& folder) : path_(npcFolder(folder))
    {
        if (working_.fd(folder) < 0) {
            error_ = working_.errorNumber() ? working_.errorNumber() : ENOENT;
            return;
        }
        error_ = openFollowingOwnLinks(working_.fd(), "npc", O_RDONLY | O_DIRECTORY, fd_);
        // A folder that may be searched but not read is still worked in.
        if (error_ == EACCES)
            error_ = openFollowingOwnLinks(working_.fd(), "npc", O_PATH | O_DIRECTORY, fd_);
        if (error_)
            fd_ = -1;
    }
    ~CreatureFolder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    CreatureFolder(const CreatureFolder&) = delete;
    CreatureFolder& operator=(const CreatureFolder&) = delete;

    int fd() const { return fd_; }
    // The working folder's handle, whose lock is the one a writer takes.
    int workingFd() const { return working_.fd(); }
    // "npc/: why" for a message.
    std::string whyNotRead() const
    {
        const std::string why = error_ ? reasonText(error_) : folderReadError(path_);
        return why.empty() ? path_ : path_ + ": " + why;
    }

    // The file's bytes into `image`, and its version into `identity` when
    // asked; 0, or why it could not be read (kForeignLink for another
    // user's link, ENOENT for no file). A file of other than a creature's
    // size is read (`image` then holds up to one byte more than a creature,
    // so a longer file shows in its size) and is for the caller to refuse.
    // A pipe put in a file's place does not block.
    int read(const std::string& name, std::string& image, FileIdentity* identity = nullptr) const
    {
        image.resize(kMobFileSize + 1);
        int fd = -1;
        if (int e = openFollowingOwnLinks(fd_, name, O_RDONLY | O_NONBLOCK, fd)) {
            image.clear();
            return e;
        }
        if (identity) {
            struct stat st {};
            const int e = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? kNotAFile : 0;
            if (e) {
                ::close(fd);
                image.clear();
                return e;
            }
            *identity = fileIdentity(st);
        }
        ssize_t got = 0;
        do
            got = ::read(fd, image.data(), image.size());
        while (got < 0 && errno == EINTR);
        const int e = got < 0 ? errno : 0;
        ::close(fd);
        image.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        return e == EAGAIN ? kNotAFile : e;
    }
    bool readCreature(const std::string& name, std::string& image) const
    {
        return read(name, image) == 0 && image.size() == kMobFileSize;
    }

    // The longest file name the folder takes.
    std::size_t nameMax() const
    {
        const long max = ::fpathconf(fd_, _PC_NAME_MAX);
        return max > 0 ? static_cast<std::size_t>(max) : NAME_MAX;
    }

private:
    std::string path_;
    HeldFolder working_;
    int fd_ = -1;
    int error_ = 0;
};

// Hands each creature file of the folder, in the order the editor lists
// them, to `take` with its image. False after saying why when the folder
// cannot be opened or listed.
bool readCreatures(const CreatureFolder& files, const std::function<void(const std::string&, const std::string&)>& take)
{
    std::vector<ulv::FolderEntry> entries;
    if (files.fd() < 0 || !ulv::listFolder(files.fd(), entries)) {
        std::cerr << "ulv: não foi possível ler " << files.whyNotRead() << "\n";
        return false;
    }
    std::string image;
    for (const auto& e : entries) {
        // Temporary files and old copies of interrupted saves are no creatures.
        if (!e.regularFile || ulv::isTempFileName(e.name) || ulv::isOldCopyName(e.name))
            continue;
        if (files.readCreature(e.name, image))
            take(e.name, image);
    }
    return true;
}

int table(const Invocation& call)
{
    const std::string folder = call.args.empty() ? "." : call.args[0];
    const bool json = call.has("--json");
    const bool raw = call.has("--raw");
    if (json && call.has("--bom"))
        return call.usageError("--bom vale só para a tabela CSV");
    const std::string output = call.value("-o");
    const CreatureFolder files(folder);
    std::optional<OutputFile> file;
    if (!output.empty())
        file.emplace(output);
    // A CSV table goes out in pieces as it is made: twenty thousand rows
    // need not sit whole in memory first.
    constexpr std::size_t kPiece = 1 << 20;
    std::string out;
    const auto send = [&] {
        if (file)
            file->write(out);
        else
            std::cout << out;
        out.clear();
    };
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    if (!json) {
        out.reserve(kPiece + 2 * longestCsvRow());
        if (call.has("--bom"))
            out += kUtf8Bom;
        appendCsvRow(out, tableColumns(raw));
    }
    const bool listed = readCreatures(files, [&](const std::string& name, const std::string& image) {
        if (json) {
            rows.push_back(rowJson(name, image, raw));
            return;
        }
        appendCsvRow(out, name, image, raw);
        if (out.size() >= kPiece)
            send();
    });
    if (!listed)
        return kProblem;
    if (json)
        out = jsonText(rows, {.expanded = 1, .spaced = true});
    send();
    if (file && !file->commit())
        return cannotWrite(output, file->lastError());
    return kOk;
}

// The bytes of a table: of standard input for "-", else of the file, read
// without zeroing room for them first (a table of twenty thousand rows is
// tens of megabytes), up to the size it had when it was opened.
struct TableText {
    TableText() = default;
    TableText(const TableText&) = delete;
    TableText& operator=(const TableText&) = delete;
    ~TableText()
    {
        if (room != MAP_FAILED)
            ::munmap(room, size);
    }
    std::string input;
    void* room = MAP_FAILED;
    std::size_t size = 0;
    std::string_view text;
};

bool readTableText(const std::string& path, TableText& table)
{
    if (path == "-") {
        if (!readInput(path, table.input))
            return false;
        table.text = table.input;
        return true;
    }
    std::size_t size = 0;
    const int fd = ulv::openRegularFile(path, size);
    if (fd < 0)
        return false;
    // Memory of its own, in large pages where the system has them: each
    // page of a large table costs a fault otherwise.
    table.size = std::max<std::size_t>(size, 1);
    table.room = ::mmap(nullptr, table.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (table.room == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    ::madvise(table.room, table.size, MADV_HUGEPAGE);
    std::size_t got = 0;
    const bool read = ulv::readUpTo(fd, static_cast<char*>(table.room), size, got);
    ::close(fd);
    table.text = std::string_view(static_cast<const char*>(table.room), got);
    return read;
}

// Hands each row of a table (CSV or JSON) to `take` with where it is
// ("tabela.csv:12", "tabela.json: registro 3"), after the header. A key that
// a JSON record leaves out is a cell without data (a null view), as a column
// a CSV table leaves out: the file keeps its value. False after saying why
// when the table cannot be read.
// A CSV row that `passOver` takes (it is given the reader at the start of
// each row) is not split into cells nor handed on. `csv` tells, before
// `headerRead`, whether the table is CSV (whose cells may be escaped for
// spreadsheets). A byte-order mark at the start is passed over.
using RowTaker = std::function<void(const std::vector<std::string_view>& cells, const std::string& where)>;

bool readTable(const std::string& path, std::vector<std::string>& header, bool& csvTable,
               const std::function<void()>& headerRead, const RowTaker& take,
               const std::function<bool(CsvReader&)>& passOver)
{
    TableText table;
    if (!readTableText(path, table)) {
        cannotRead(path);
        return false;
    }
    std::string_view text = table.text;
    if (text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    csvTable = first == std::string::npos || text[first] != '[';
    if (!csvTable) {
        nlohmann::ordered_json document;
        if (!parseJson(path, std::string(text), document))
            return false;
        if (!document.is_array()) {
            std::cerr << "ulv: " << path << ": esperada uma lista de registros\n";
            return false;
        }
        // The columns are every key any record has, in the order first met.
        std::map<std::string, std::size_t> index;
        for (const auto& record : document)
            if (record.is_object())
                for (const auto& [key, value] : record.items())
                    if (index.emplace(key, header.size()).second)
                        header.push_back(key);
        headerRead();
        std::vector<std::string> owned;
        std::vector<std::string_view> cells;
        for (std::size_t r = 0; r < document.size(); ++r) {
            const std::string where = path + ": registro " + std::to_string(r + 1);
            const auto& record = document[r];
            if (!record.is_object()) {
                take({}, where);
                continue;
            }
            owned.assign(header.size(), std::string());
            cells.assign(header.size(), std::string_view());
            for (const auto& [key, value] : record.items()) {
                owned[index[key]] = value.is_string() ? value.get<std::string>() : value.dump();
                cells[index[key]] = owned[index[key]];
            }
            take(cells, where);
        }
        return true;
    }
    CsvReader csv(text);
    std::vector<std::string_view> cells;
    int line = 0;
    if (!csv.next(cells, line)) {
        if (csv.failed())
            std::cerr << "ulv: " << path << ":" << csv.line() << ": aspas abertas que não se fecham\n";
        else
            std::cerr << "ulv: " << path << ": a tabela está vazia (falta a linha de cabeçalho)\n";
        return false;
    }
    header.assign(cells.begin(), cells.end());
    headerRead();
    for (;;) {
        if (passOver(csv))
            continue;
        if (!csv.next(cells, line))
            break;
        take(cells, path + ":" + std::to_string(line));
    }
    if (csv.failed()) {
        std::cerr << "ulv: " << path << ":" << csv.line() << ": aspas abertas que não se fecham\n";
        return false;
    }
    return true;
}

struct Change {
    std::string file;     // name in npc/, in the files' code page
    std::string before;   // empty for a new file
    std::string after;
    FileIdentity version; // of the file read (none for a new file): what the write may replace
};

int refuse(const std::vector<std::string>& errors)
{
    for (const auto& e : errors)
        std::cerr << "ulv: " << e << "\n";
    std::cerr << "ulv: nada foi gravado\n";
    return kProblem;
}

// The name field of an image as the editor takes it: up to its first zero byte.
std::string nameField(std::string_view image)
{
    const std::string_view field = image.substr(0, sizeof(Mob::name));
    return std::string(field.substr(0, std::min(field.find('\0'), field.size())));
}

// A name the editor would refuse to save a creature under; an empty name
// field is left to the editor, as before.
bool refusedName(const std::string& name)
{
    return !name.empty() && !Creatures::isValidName(name);
}

// Puts back the first `count` changes of a batch that did not go through
// whole: a file written in place, or put in place before another failed,
// gets its old bytes again; a file created is removed. The files that
// could not be put back.
std::vector<std::string> undo(const CreatureFolder& files, const std::vector<Change>& changes, std::size_t count)
{
    std::vector<std::string> left;
    std::string now;
    for (std::size_t i = 0; i < count && i < changes.size(); ++i) {
        const Change& c = changes[i];
        if (files.read(c.file, now) != 0 || now != c.after)
            continue;
        if (c.before.empty()) {
            if (::unlinkat(files.fd(), c.file.c_str(), 0) != 0)
                left.push_back(ulv::cp1252ToUtf8(c.file) + " (criado): " + reasonText(errno));
            continue;
        }
        ulv::SafeWriter back(c.file, FileKind::data, {files.fd()});
        if (!back.write(c.before) || !back.commit())
            left.push_back(ulv::cp1252ToUtf8(c.file) + " ao que era: " + back.lastError());
    }
    return left;
}

int apply(const Invocation& call)
{
    const std::string& tablePath = call.args[0];
    const std::string folder = call.args.size() > 1 ? call.args[1] : ".";
    const std::string npc = npcFolder(folder);
    const bool dryRun = call.has("--dry-run");
    const bool force = call.has("--force");

    double seconds = kDefaultWait;
    if (call.has("--wait") && !waitSeconds(call.value("--wait"), seconds))
        return call.usageError("valor inválido para --wait: '" + call.value("--wait") +
                               "' (um número de segundos, 0 ou mais)");

    // The folder is opened once. The working folder's lock, as the editor
    // takes it, is held from once the table is read, before the first file
    // is read, until the last is written, so that the versions checked are
    // the ones replaced; a wait for another writer's ends after --wait
    // seconds.
    const CreatureFolder folderFiles(folder);
    if (folderFiles.fd() < 0) {
        std::cerr << "ulv: não foi possível ler " << folderFiles.whyNotRead() << "\n";
        return kProblem;
    }
    std::optional<FolderLock> lock;
    auto takeLock = [&] {
        if (!dryRun)
            lock.emplace(folderFiles.workingFd(), lockWaitOf(seconds));
        return !lock || !lock->gaveUp();
    };
    const std::size_t nameMax = folderFiles.nameMax();

    constexpr int kFileCell = -2, kVersionCell = -3, kUnknownCell = -1;
    std::vector<std::string> header, errors, changedSinceTable;
    std::vector<int> columnOf; // the field of each column of the table, or what else it is
    std::size_t fileColumn = 0, nameColumn = 0;
    std::optional<std::size_t> versionColumn;
    bool csvTable = true;
    bool headerFaulty = false;
    std::optional<bool> canonicalRaw; // set when the columns are those of a table, in its order
    auto checkHeader = [&] {
        if (!takeLock()) {
            headerFaulty = true;
            return;
        }
        std::set<std::string> seen;
        for (std::size_t c = 0; c < header.size(); ++c) {
            const std::string& name = header[c];
            const int kind = name == kFileColumn ? kFileCell : name == kVersionColumn ? kVersionCell : fieldIndex(name);
            const std::string where = tablePath + ": coluna " + std::to_string(c + 1) + " '" + printable(name) + "': ";
            if (kind == kUnknownCell)
                errors.push_back(where + "coluna desconhecida");
            else if (!seen.insert(name).second)
                errors.push_back(where + "repetida");
            columnOf.push_back(kind);
            if (kind == kFileCell)
                fileColumn = c;
            else if (kind == kVersionCell)
                versionColumn = c;
            else if (name == "name")
                nameColumn = c;
        }
        for (const char* required : {kFileColumn, "name"})
            if (!seen.count(required))
                errors.push_back(tablePath + ": falta a coluna '" + std::string(required) + "'");
        headerFaulty = !errors.empty();
        if (csvTable && header == tableColumns(false))
            canonicalRaw = false;
        else if (csvTable && header == tableColumns(true))
            canonicalRaw = true;
    };
    // A cell as the table means it: a CSV cell without its spreadsheet escape.
    auto valueOf = [&](std::string_view cell) { return csvTable ? unescapedCell(cell) : cell; };

    std::vector<Change> changes;
    std::unordered_set<std::string> files;
    // The versions of the rows whose files are there, by the low half of
    // their fingerprint, for the rows whose files are gone. Those rows are
    // few: the versions of rows that matched their files whole are only
    // gathered when there is one.
    std::unordered_set<std::uint64_t> versions;
    std::vector<std::pair<std::string, std::string>> gone; // rows of files not there: message, version
    Change change;
    std::string image, unchanged;

    // A row just as the table gives its file changes nothing: most rows of an
    // edited table. It is matched byte for byte, its version included, before
    // it is split into cells; a row that does not match, or whose name or
    // file has anything to report, is left to takeRow.
    auto sameAsFile = [&](CsvReader& csv) {
        if (!canonicalRaw)
            return false;
        const std::string_view shown = unescapedCell(csv.plainFirstCell());
        if (shown.empty())
            return false;
        std::string name = ulv::utf8ToCp1252(shown);
        if (!Creatures::isValidName(name) || name.size() > nameMax || ulv::cp1252ToUtf8(name) != shown ||
            files.count(name) || !folderFiles.readCreature(name, image) || refusedName(nameField(image)))
            return false;
        unchanged.clear();
        appendCsvRow(unchanged, name, image, *canonicalRaw);
        unchanged.resize(unchanged.size() - 2); // the line end, which may be CR LF or LF in the table
        if (!csv.skipRow(unchanged))
            return false;
        files.insert(std::move(name));
        return true;
    };
    auto takeRow = [&](const std::vector<std::string_view>& cells, const std::string& where) {
        if (headerFaulty)
            return;
        if (cells.size() != header.size()) {
            errors.push_back(where + ": a linha tem " + std::to_string(cells.size()) + " colunas; o cabeçalho tem " +
                             std::to_string(header.size()));
            return;
        }
        const std::string shown(valueOf(cells[fileColumn]));
        change.file = ulv::utf8ToCp1252(shown);
        if (!Creatures::isValidName(change.file) || ulv::cp1252ToUtf8(change.file) != shown) {
            errors.push_back(where + ": coluna file: '" + printable(shown) + "' não pode ser o nome de um arquivo em npc/");
            return;
        }
        // What only the write would find otherwise, after other files were written.
        if (change.file.size() > nameMax) {
            errors.push_back(where + ": coluna file: '" + printable(shown) + "': " + reasonText(ENAMETOOLONG));
            return;
        }
        if (!files.insert(change.file).second) {
            errors.push_back(where + ": coluna file: '" + printable(shown) + "' já aparece numa linha anterior");
            return;
        }
        const std::string path = npc + shown;
        change.version = {};
        if (const int e = folderFiles.read(change.file, change.before, &change.version); e == ENOENT) {
            change.before.clear();
            change.version = {};
        } else if (e) {
            errors.push_back(where + ": não foi possível ler " + path + ": " + reasonText(e));
            return;
        } else if (change.version.size != static_cast<std::int64_t>(kMobFileSize)) {
            errors.push_back(where + ": " + path + " tem " + std::to_string(change.version.size) +
                             " bytes; um arquivo de criatura tem " + std::to_string(kMobFileSize));
            return;
        }
        change.after = change.before.empty() ? std::string(kMobFileSize, '\0') : change.before;
        std::string reason;
        for (std::size_t c = 0; c < cells.size(); ++c)
            if (columnOf[c] >= 0 && cells[c].data() && !setField(columnOf[c], valueOf(cells[c]), change.after, reason))
                errors.push_back(where + ": coluna " + printable(header[c]) + ": " + reason);
        if (cells[nameColumn].data() && refusedName(nameField(change.after)))
            errors.push_back(where + ": coluna name: '" + printable(ulv::cp1252ToUtf8(nameField(change.after))) +
                             "' não pode ser o nome de uma criatura (nem de um arquivo em npc/)");
        if (versionColumn && cells[*versionColumn].data()) {
            const std::string_view version = valueOf(cells[*versionColumn]);
            if (!version.empty() && !isVersionText(version)) {
                errors.push_back(where + ": coluna version: '" + printable(version) +
                                 "' não é uma versão de 'ulv creatures table'");
                return;
            }
            // Only a row that writes its file can lose another's change.
            std::string given(version);
            std::transform(given.begin(), given.end(), given.begin(), [](char ch) {
                return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
            });
            if (!change.before.empty())
                versions.insert(versionKey(given));
            if (change.after != change.before) {
                if (change.before.empty() && !given.empty())
                    gone.push_back({where + ": " + path + " mudou desde a tabela", given});
                else if (given != (change.before.empty() ? std::string() : versionText(change.before)))
                    changedSinceTable.push_back(where + ": " + path + " mudou desde a tabela");
            }
        }
        if (change.after != change.before)
            changes.push_back(change);
    };
    if (!readTable(tablePath, header, csvTable, checkHeader, takeRow, sameAsFile))
        return kProblem;
    if (lock && lock->gaveUp()) {
        std::ostringstream waited;
        waited << seconds;
        std::cerr << "ulv: não foi possível gravar em " << npc << ": " << lock->lastError() << " (esperou "
                  << waited.str() << " s; --wait SEGUNDOS muda o limite)\n";
        return kProblem;
    }
    // A row for a file that is not there is a new file when it has no
    // version, or another row's (a row copied to make a new creature);
    // with a version of its own, its file was removed since the table.
    if (!gone.empty())
        for (const auto& file : files)
            if (folderFiles.readCreature(file, image))
                versions.insert(hash128(image).low);
    for (const auto& [message, version] : gone)
        if (!versions.count(versionKey(version)))
            changedSinceTable.push_back(message);
    if (!force)
        errors.insert(errors.end(), changedSinceTable.begin(), changedSinceTable.end());
    if (!errors.empty()) {
        if (!force && !changedSinceTable.empty())
            std::cerr << "ulv: a tabela é de antes dessas mudanças: faça outra, ou use --force para gravar por cima\n";
        return refuse(errors);
    }
    for (const auto& c : changedSinceTable)
        std::cerr << "ulv: aviso: " << c << " (--force: gravado por cima)\n";

    std::size_t created = 0;
    for (const auto& c : changes) {
        std::string line = npc + ulv::cp1252ToUtf8(c.file) + ":";
        if (c.before.empty()) {
            line += " criado";
            ++created;
        } else {
            std::string fields;
            for (const auto& f : changedFields(c.before, c.after))
                fields += (fields.empty() ? " " : ", ") + f;
            line += fields;
        }
        std::cout << line << "\n";
    }
    const std::string counts = std::to_string(changes.size() - created) + " arquivos alterados, " +
                               std::to_string(created) + " criados";
    if (dryRun) {
        std::cout << counts << " (--dry-run: nada foi gravado)\n";
        return kOk;
    }
    if (!changes.empty()) {
        // One batch, as "Salvar todos" writes: each file whole or as it was,
        // made durable together, each replacing only the version read above.
        // A file the batch cannot take stops it before anything is put in
        // place, and what was written in place meanwhile is put back: every
        // file or none.
        std::size_t added = 0;
        std::vector<std::string> failures;
        {
            ulv::SafeBatch batch;
            for (; added < changes.size(); ++added) {
                const Change& c = changes[added];
                if (!batch.add(c.file, c.after, {folderFiles.fd(), &c.version})) {
                    failures.push_back(npc + ulv::cp1252ToUtf8(c.file) + ": " + batch.lastErrorOf(added));
                    break;
                }
            }
            if (failures.empty() && !batch.commit())
                for (std::size_t i = 0; i < batch.size(); ++i)
                    if (!batch.saved(i))
                        failures.push_back(npc + ulv::cp1252ToUtf8(changes[i].file) + ": " + batch.lastErrorOf(i));
        }
        if (!failures.empty()) {
            for (const auto& f : failures)
                std::cerr << "ulv: não foi possível gravar " << f << "\n";
            const std::vector<std::string> left = undo(folderFiles, changes, added + 1);
            for (const auto& l : left)
                std::cerr << "ulv: não foi possível voltar " << npc << l << "\n";
            std::cerr << (left.empty() ? "ulv: nada foi gravado\n" : "ulv: os outros ficaram como eram\n");
            return kProblem;
        }
    }
    std::cout << counts << "\n";
    return kOk;
}

} // namespace

Command creaturesCommand()
{
    Command tableCommand{
        .name = "table",
        .summary = "todas as criaturas de uma pasta numa tabela (CSV ou JSON)",
        .arguments = {"[PASTA]"},
        .options = {{"-o", "ARQUIVO", "grava a tabela em ARQUIVO em vez da saída padrão"},
                    {"--json", "", "uma lista JSON de registros em vez de CSV"},
                    {"--raw", "", "inclui os bytes que o editor não usa, em hexadecimal"},
                    {"--bom", "", "começa o CSV com a marca de ordem de bytes do UTF-8"}},
        .description = "Uma linha por arquivo de criatura de PASTA/npc/ (padrão .), na ordem em que o\n"
                       "editor os lista; a coluna file é o nome do arquivo, há uma coluna por campo,\n"
                       "com os nomes de 'ulv creature show' (posições de item incluídas), e a coluna\n"
                       "version diz a versão do arquivo, que 'ulv creatures apply' confere. CSV pela\n"
                       "RFC 4180, em UTF-8; um texto que uma planilha leria como fórmula, número ou\n"
                       "data vai precedido de um apóstrofo.\n",
        .run = table,
    };
    Command applyCommand{
        .name = "apply",
        .summary = "grava em PASTA/npc/ o que uma tabela mudou",
        .arguments = {"TABELA", "[PASTA]"},
        .options = {{"--dry-run", "", "mostra o que mudaria e não grava nada"},
                    {"--force", "", "grava também os arquivos que mudaram desde a tabela"},
                    {"--wait", "SEGUNDOS",
                     "espera no máximo isso (padrão 30) enquanto outro programa\n"
                     "grava a pasta; depois sai com 1, dizendo quem a trava"}},
        .description = "Lê uma tabela de 'ulv creatures table' (CSV ou JSON; '-' lê a entrada padrão)\n"
                       "e grava em PASTA/npc/ (padrão .) cada linha cujos bytes diferem do arquivo,\n"
                       "juntas e com o mesmo cuidado do \"Salvar todos\"; uma linha de um arquivo que\n"
                       "não existe o cria, e arquivos sem linha ficam como estão. As colunas file e\n"
                       "name são obrigatórias; uma coluna ausente fica como está no arquivo. Tudo é\n"
                       "conferido antes: uma coluna desconhecida, um valor fora do intervalo, um nome\n"
                       "que não pode ser nome de arquivo ou um arquivo que mudou desde a tabela (coluna\n"
                       "version) é dito com a linha e a coluna, e então nada é gravado (saída 1).\n"
                       "Grava todos os arquivos ou nenhum. Mostra os campos mudados de cada arquivo.\n",
        .missing = "falta a TABELA",
        .run = apply,
    };
    return {
        .name = "creatures",
        .description = "'ulv creatures SUBCOMANDO --help' explica cada um.\n",
        .commands = {tableCommand, applyCommand},
    };
}

} // namespace ulv::cli
