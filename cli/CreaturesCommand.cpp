// ulv creatures: every creature file of a folder as one table, and a table
// (edited in a spreadsheet) written back.

#include "cli/Commands.h"
#include "cli/CreatureTable.h"
#include "cli/Output.h"
#include "creatures/CreatureFolder.h"
#include "creatures/CreatureUpdate.h"
#include "creatures/Creatures.h"
#include "creatures/Mob.h"
#include "platform/CodePage.h"
#include "platform/ControlText.h"
#include "platform/FileBytes.h"
#include "platform/Hash128.h"
#include "platform/LockWait.h"
#include "platform/SystemError.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace ulv::cli {

namespace {

// What a spreadsheet's "CSV UTF-8" starts with.
constexpr std::string_view kUtf8Bom = "\xef\xbb\xbf";

std::string npcFolder(const std::string& folder) { return (folder == "." ? "" : folder + "/") + "npc/"; }

// The version a version cell (see versionText and fileVersion) holds: "x" and the 32 hex
// digits of the high and low halves, in any case.
std::optional<ulv::Hash128> versionInCell(std::string_view cell)
{
    if (cell.empty())
        return std::nullopt;
    ulv::Hash128 version;
    std::from_chars(cell.data() + 1, cell.data() + 17, version.high, 16);
    std::from_chars(cell.data() + 17, cell.data() + cell.size(), version.low, 16);
    return version;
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

// "npc/: why" for a message about a creature folder that cannot be read.
std::string unreadFolderText(const ulv::CreatureFolder& files)
{
    const std::string why = files.whyNotRead();
    return why.empty() ? files.path() : files.path() + ": " + why;
}

int table(const Invocation& call)
{
    const std::string folder = call.args.empty() ? "." : call.args[0];
    const bool json = call.has("--json");
    const bool raw = call.has("--raw");
    if (json && call.has("--bom"))
        return call.usageError("--bom vale só para a tabela CSV");
    if (json && call.has("--sep"))
        return call.usageError("--sep vale só para a tabela CSV");
    const char separator = call.value("--sep") == ";" ? kSemicolon : kComma;
    const std::string output = call.value("-o");
    ulv::CreatureFolder files;
    files.open(npcFolder(folder));
    std::optional<OutputFile> file;
    if (!output.empty())
        file.emplace(output);
    // A CSV table goes out in pieces as it is made: twenty thousand rows
    // need not sit whole in memory first.
    constexpr std::size_t kPiece = 1 << 20;
    std::string out;
    // On a terminal the names and cells are escaped; a file or pipe takes the bytes.
    const bool terminal = !file && standardOutputIsTerminal();
    const auto send = [&] {
        if (file)
            file->write(out);
        else
            std::cout << (terminal ? terminalLines(out) : out);
        out.clear();
    };
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    if (!json) {
        out.reserve(kPiece + 2 * longestCsvRow());
        if (call.has("--bom"))
            out += kUtf8Bom;
        appendCsvRow(out, tableColumns(raw), separator);
    }
    const bool listed = files.readAll([&](const std::string& name, const std::string& image) {
        if (json) {
            rows.push_back(rowJson(name, image, raw));
            return;
        }
        appendCsvRow(out, name, image, raw, separator);
        if (out.size() >= kPiece)
            send();
    });
    if (!listed) {
        std::cerr << "ulv: não foi possível ler " << unreadFolderText(files) << "\n";
        return kProblem;
    }
    if (json)
        out = jsonText(rows, {.expanded = 1, .spaced = true});
    send();
    if (file && !file->commit())
        return cannotWrite(output, file->lastError());
    return kOk;
}

// Hands each row of a table (CSV or JSON) to `take` with where it is
// ("tabela.csv:12", "tabela.json: registro 3") and its number (the line, or
// the record), after the header. A key that
// a JSON record leaves out is a cell without data (a null view), as a column
// a CSV table leaves out: the file keeps its value. False after saying why
// when the table cannot be read.
// A CSV row that `passOver` takes (it is given the reader at the start of
// each row) is not split into cells nor handed on. `csv` tells, before
// `headerRead`, whether the table is CSV (whose cells may be escaped for
// spreadsheets). A byte-order mark at the start is passed over.
using RowTaker = std::function<void(const std::vector<std::string_view>& cells, const std::string& where, int row)>;

bool readJsonTable(const std::string& path, std::string_view text, std::vector<std::string>& header,
                   const std::function<void()>& headerRead, const RowTaker& take)
{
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
        const int row = static_cast<int>(r + 1);
        const std::string where = path + ": registro " + std::to_string(row);
        const auto& record = document[r];
        if (!record.is_object()) {
            take({}, where, row);
            continue;
        }
        owned.assign(header.size(), std::string());
        cells.assign(header.size(), std::string_view());
        for (const auto& [key, value] : record.items()) {
            owned[index[key]] = value.is_string() ? value.get<std::string>() : value.dump();
            cells[index[key]] = owned[index[key]];
        }
        take(cells, where, row);
    }
    return true;
}

bool readCsvTable(const std::string& path, std::string_view text, char separator, std::vector<std::string>& header,
                  const std::function<void()>& headerRead, const RowTaker& take,
                  const std::function<bool(CsvReader&)>& passOver)
{
    CsvReader csv(text, separator);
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
        take(cells, path + ":" + std::to_string(line), line);
    }
    if (csv.failed()) {
        std::cerr << "ulv: " << path << ":" << csv.line() << ": aspas abertas que não se fecham\n";
        return false;
    }
    return true;
}

bool readTable(const std::string& path, std::vector<std::string>& header, bool& csvTable, char& separator,
               const std::function<void()>& headerRead, const RowTaker& take,
               const std::function<bool(CsvReader&)>& passOver)
{
    std::string bytes;
    if (!readInput(path, bytes)) {
        cannotRead(path);
        return false;
    }
    std::string_view text = bytes;
    if (text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    csvTable = first == std::string::npos || text[first] != '[';
    separator = tableSeparator(text);
    return csvTable ? readCsvTable(path, text, separator, header, headerRead, take, passOver)
                    : readJsonTable(path, text, header, headerRead, take);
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

// `ulv creatures apply`: the table is read row by row into a CreatureUpdate,
// which checks and reads each row's file; every problem of every row is
// said before anything is written, and then the files go out all or none,
// or with --partial those of the rows without a problem.
class TableApply {
public:
    TableApply(const Invocation& call, double seconds)
        : tablePath_(call.args[0]), folder_(call.args.size() > 1 ? call.args[1] : "."), npc_(npcFolder(folder_)),
          dryRun_(call.has("--dry-run")), force_(call.has("--force")), partial_(call.has("--partial")),
          seconds_(seconds)
    {
    }
    int run();

private:
    static constexpr int kFileCell = -2, kVersionCell = -3, kUnknownCell = -1;
    using Since = ulv::CreatureUpdate::Since;

    // A problem of the table as a whole (row 0) or of one row. A file
    // changed or removed since the table (`since`) is written over with
    // --force, with a warning.
    struct Problem {
        int row = 0;
        std::string text;
        Since since = Since::same;
    };

    void checkHeader();
    bool passOverUnchanged(CsvReader& csv);
    void takeRow(const std::vector<std::string_view>& cells, const std::string& where, int row);
    bool takeFile(const std::string& shown, const std::string& where, int row, bool& underRefusedName);
    void setCells(const std::vector<std::string_view>& cells, const std::string& where, int row);
    bool checkVersion(std::string_view version, const std::string& where, int row);
    void refuseSharedFiles();
    void problem(int row, std::string text, Since since = Since::same);
    int refuseProblems();
    void showChanges() const;
    int write();
    std::string whereOf(int row) const { return tablePath_ + (csvTable_ ? ":" : ": registro ") + std::to_string(row); }
    std::string pathOf(const std::string& file) const { return npc_ + ulv::escapeControlText(fileNameText(file)); }
    // A cell as the table means it: a CSV cell without its spreadsheet escape.
    std::string_view valueOf(std::string_view cell) const { return csvTable_ ? unescapedCell(cell) : cell; }

    const std::string tablePath_;
    const std::string folder_;
    const std::string npc_;
    const bool dryRun_;
    const bool force_;
    const bool partial_;
    const double seconds_;
    ulv::CreatureFolder files_;
    ulv::CreatureUpdate update_{files_};
    bool lockGivenUp_ = false;
    std::size_t nameMax_ = 0;

    std::vector<std::string> header_;
    std::vector<Problem> problems_;
    std::set<int> refused_;     // the rows not written
    std::vector<int> columnOf_; // the field of each column of the table, or what else it is
    std::size_t fileColumn_ = 0, nameColumn_ = 0;
    std::optional<std::size_t> versionColumn_;
    bool csvTable_ = true;
    char separator_ = kComma;
    bool headerFaulty_ = false;
    std::optional<bool> canonicalRaw_; // set when the columns are those of a table, in its order
    ulv::CreatureWrite change_;
    std::string image_, unchanged_;
};

// The folder is opened once. The working folder's lock, as the editor
// takes it, is held from once the table's header is read, before the first
// file is read, until the last is written, so that the versions checked are
// the ones replaced; a wait for another writer's ends after --wait seconds.
int TableApply::run()
{
    if (!files_.open(npc_)) {
        std::cerr << "ulv: não foi possível ler " << unreadFolderText(files_) << "\n";
        return kProblem;
    }
    nameMax_ = files_.nameMax();
    if (!readTable(
            tablePath_, header_, csvTable_, separator_, [this] { checkHeader(); },
            [this](const std::vector<std::string_view>& cells, const std::string& where, int row) {
                takeRow(cells, where, row);
            },
            [this](CsvReader& csv) { return passOverUnchanged(csv); }))
        return kProblem;
    if (lockGivenUp_) {
        std::ostringstream waited;
        waited << seconds_;
        std::cerr << "ulv: não foi possível gravar em " << npc_ << ": " << update_.lockError() << " (esperou "
                  << waited.str() << " s; --wait SEGUNDOS muda o limite)\n";
        return kProblem;
    }
    refuseSharedFiles();
    if (const int refused = refuseProblems())
        return refused;
    showChanges();
    return write();
}

void TableApply::problem(int row, std::string text, Since since)
{
    if (row && (since == Since::same || !force_))
        refused_.insert(row);
    problems_.push_back({row, std::move(text), since});
}

void TableApply::checkHeader()
{
    if (!dryRun_ && !update_.lock(lockWaitOf(seconds_))) {
        lockGivenUp_ = true;
        headerFaulty_ = true;
        return;
    }
    std::set<std::string> seen;
    for (std::size_t c = 0; c < header_.size(); ++c) {
        const std::string& name = header_[c];
        const int kind = name == kFileColumn ? kFileCell : name == kVersionColumn ? kVersionCell : fieldIndex(name);
        const std::string where =
            tablePath_ + ": coluna " + std::to_string(c + 1) + " '" + ulv::escapeControlText(name) + "': ";
        if (kind == kUnknownCell)
            problem(0, where + "coluna desconhecida");
        else if (!seen.insert(name).second)
            problem(0, where + "repetida");
        columnOf_.push_back(kind);
        if (kind == kFileCell)
            fileColumn_ = c;
        else if (kind == kVersionCell)
            versionColumn_ = c;
        else if (name == "name")
            nameColumn_ = c;
    }
    for (const char* required : {kFileColumn, "name"})
        if (!seen.count(required))
            problem(0, tablePath_ + ": falta a coluna '" + std::string(required) + "'");
    headerFaulty_ = !problems_.empty();
    if (csvTable_ && header_ == tableColumns(false))
        canonicalRaw_ = false;
    else if (csvTable_ && header_ == tableColumns(true))
        canonicalRaw_ = true;
}

// A row just as the table gives its file changes nothing: most rows of an
// edited table. It is matched byte for byte, its version included, before
// it is split into cells; a row that does not match, or whose name or file
// has anything to report, is left to takeRow.
bool TableApply::passOverUnchanged(CsvReader& csv)
{
    if (!canonicalRaw_)
        return false;
    const std::string_view shown = unescapedCell(csv.plainFirstCell());
    if (shown.empty())
        return false;
    std::string name;
    if (!fileOfShownName(shown, files_, name) || !update_.mayPassOver(name) || !files_.readCreature(name, image_) ||
        refusedName(nameField(image_)))
        return false;
    unchanged_.clear();
    appendCsvRow(unchanged_, name, image_, *canonicalRaw_, separator_);
    unchanged_.resize(unchanged_.size() - 2); // the line end, which may be CR LF or LF in the table
    const int row = csv.line();
    if (!csv.skipRow(unchanged_))
        return false;
    update_.passOver(name, row);
    return true;
}

// A row that changes nothing writes nothing: it is passed over whatever its
// version, or its file's name or record's name (given the file by another
// program) that a row could not write.
void TableApply::takeRow(const std::vector<std::string_view>& cells, const std::string& where, int row)
{
    if (headerFaulty_)
        return;
    if (cells.size() != header_.size()) {
        problem(row, where + ": a linha tem " + std::to_string(cells.size()) + " colunas; o cabeçalho tem " +
                         std::to_string(header_.size()));
        return;
    }
    bool underRefusedName = false;
    const std::string shown(valueOf(cells[fileColumn_]));
    if (!takeFile(shown, where, row, underRefusedName))
        return;
    setCells(cells, where, row);
    if (change_.after == change_.before)
        return;
    if (underRefusedName) {
        problem(row, where + ": coluna file: '" + ulv::escapeControlText(shown) +
                         "' não pode ser o nome de um arquivo em npc/");
        return;
    }
    if (cells[nameColumn_].data() && refusedName(nameField(change_.after)))
        problem(row, where + ": coluna name: '" + ulv::escapeControlText(ulv::cp1252ToUtf8(nameField(change_.after))) +
                         "' não pode ser o nome de uma criatura (nem de um arquivo em npc/)");
    if (versionColumn_ && cells[*versionColumn_].data() && !checkVersion(valueOf(cells[*versionColumn_]), where, row))
        return;
    if (!refused_.count(row))
        update_.add(change_, row);
}

// The row's file, read into change_; false after noting why it cannot be
// taken. A file whose name a row cannot write, but that is there, is read
// with `underRefusedName` set.
bool TableApply::takeFile(const std::string& shown, const std::string& where, int row, bool& underRefusedName)
{
    using Refusal = ulv::CreatureUpdate::Refusal;
    std::string file;
    int error = 0;
    const bool inCodePage = fileOfShownName(shown, files_, file);
    const Refusal refusal = !inCodePage ? Refusal::invalidName : update_.take(file, row, change_, error);
    const std::string path = npc_ + shown;
    const std::string cell = where + ": coluna file: '" + ulv::escapeControlText(shown) + "'";
    switch (refusal) {
    case Refusal::none:
        return true;
    case Refusal::invalidName:
        if (inCodePage && update_.takeUnderRefusedName(file, row, change_)) {
            underRefusedName = true;
            return true;
        }
        problem(row, cell + " não pode ser o nome de um arquivo em npc/");
        break;
    case Refusal::tooLong: problem(row, cell + ": " + reasonText(error)); break;
    case Refusal::repeated: {
        const int first = update_.rowOf(file);
        problem(row, cell + " já aparece numa linha anterior (" + whereOf(first) + ")");
        refused_.insert(first);
        break;
    }
    case Refusal::unreadable: problem(row, where + ": não foi possível ler " + path + ": " + reasonText(error)); break;
    case Refusal::wrongSize:
        problem(row, where + ": " + path + " tem " + std::to_string(change_.version.size) +
                         " bytes; um arquivo de criatura tem " + std::to_string(kMobFileSize));
        break;
    }
    return false;
}

void TableApply::setCells(const std::vector<std::string_view>& cells, const std::string& where, int row)
{
    std::string reason;
    for (std::size_t c = 0; c < cells.size(); ++c)
        if (columnOf_[c] >= 0 && cells[c].data() && !setField(columnOf_[c], valueOf(cells[c]), change_.after, reason))
            problem(row, where + ": coluna " + ulv::escapeControlText(header_[c]) + ": " + reason);
}

// Checks the row's write against the version the row was made from; false
// after noting a cell that is no version.
bool TableApply::checkVersion(std::string_view version, const std::string& where, int row)
{
    if (!version.empty() && !isVersionText(version)) {
        problem(row, where + ": coluna version: '" + ulv::escapeControlText(version) +
                         "' não é uma versão de 'ulv creatures table'");
        return false;
    }
    const Since since = ulv::CreatureUpdate::since(change_, versionInCell(version));
    const std::string path = where + ": " + pathOf(change_.file);
    switch (since) {
    case Since::same: break;
    case Since::changed: problem(row, path + " mudou desde a tabela", since); break;
    case Since::removed: problem(row, path + " foi removido desde a tabela", since); break;
    case Since::exists:
        problem(row, path + " já existe; uma linha com a coluna version vazia cria um arquivo novo", since);
        break;
    }
    return true;
}

// Two rows that would write one file through two names (links of the
// admin's to one file, hard links) are both refused: one change would be
// lost.
void TableApply::refuseSharedFiles()
{
    const std::vector<ulv::CreatureWrite>& writes = update_.writes();
    for (const auto& [first, second] : update_.sharedFiles()) {
        const int firstRow = update_.rowOfWrite(first), secondRow = update_.rowOfWrite(second);
        problem(secondRow, whereOf(secondRow) + ": " + pathOf(writes[second].file) + " é o mesmo arquivo que " +
                               pathOf(writes[first].file) + " (" + whereOf(firstRow) + "): as duas linhas o gravariam");
        refused_.insert(firstRow);
    }
}

// Refuses the table when anything is wrong with it, or with a row without
// --partial (a file changed since the table counts unless --force); with
// --partial, says what is wrong with each refused row and leaves it out.
// Warns of each file written over with --force. 0 when the writes may go
// ahead.
int TableApply::refuseProblems()
{
    const auto since = [&](Since s) {
        return !force_ &&
               std::any_of(problems_.begin(), problems_.end(), [&](const Problem& p) { return p.since == s; });
    };
    const bool tableRefused = std::any_of(problems_.begin(), problems_.end(), [](const Problem& p) { return !p.row; });
    if (since(Since::changed) || since(Since::removed))
        std::cerr << "ulv: a tabela é de antes dessas mudanças: faça outra, ou use --force para gravar por cima\n";
    if (since(Since::removed))
        std::cerr << "ulv: uma linha copiada para fazer uma criatura nova leva a coluna version vazia\n";
    for (const auto& p : problems_)
        if (p.since == Since::same || !force_)
            std::cerr << "ulv: " << p.text << "\n";
    if (tableRefused || (!refused_.empty() && !partial_)) {
        std::cerr << "ulv: nada foi gravado\n";
        return kProblem;
    }
    for (const auto& p : problems_)
        if (p.since != Since::same && force_)
            std::cerr << "ulv: aviso: " << p.text
                      << (p.since == Since::removed ? " (--force: criado de novo)\n"
                                                    : " (--force: gravado por cima)\n");
    update_.drop(refused_);
    return 0;
}

void TableApply::showChanges() const
{
    for (const auto& c : update_.writes()) {
        std::string line = pathOf(c.file) + ":";
        if (c.before.empty()) {
            line += " criado";
        } else {
            std::string fields;
            for (const auto& f : changedFields(c.before, c.after))
                fields += (fields.empty() ? " " : ", ") + f;
            line += fields;
        }
        std::cout << line << "\n";
    }
}

int TableApply::write()
{
    const std::vector<ulv::CreatureWrite>& writes = update_.writes();
    const auto created = static_cast<std::size_t>(
        std::count_if(writes.begin(), writes.end(), [](const ulv::CreatureWrite& w) { return w.before.empty(); }));
    const std::string counts = std::to_string(writes.size() - created) + " arquivos alterados, " +
                               std::to_string(created) + " criados";
    // With --partial, the rows left out, after what was done with the others.
    std::string leftOut;
    for (const int row : refused_)
        leftOut += (leftOut.empty() ? "" : ", ") + whereOf(row);
    const auto sayLeftOut = [&] {
        if (!refused_.empty())
            std::cerr << "ulv: " << refused_.size() << (refused_.size() == 1 ? " linha recusada" : " linhas recusadas")
                      << " (--partial: as outras seguem): " << leftOut << "\n";
        return refused_.empty() ? kOk : kProblem;
    };
    if (dryRun_) {
        std::cout << counts << " (--dry-run: nada foi gravado)\n";
        return sayLeftOut();
    }
    const ulv::AllOrNoneResult result = update_.write();
    if (!result.ok()) {
        // Another writer changed a file after it was read: the table's own
        // refusal, for the row that would have written over that change.
        for (const auto& f : result.failed)
            if (f.changed)
                std::cerr << "ulv: " << whereOf(update_.rowOf(f.file)) << ": " << pathOf(f.file)
                          << " mudou desde a tabela\n";
            else
                std::cerr << "ulv: não foi possível gravar " << pathOf(f.file) << ": " << f.reason << "\n";
        for (const auto& l : result.notPutBack)
            std::cerr << "ulv: não foi possível voltar " << pathOf(l.file)
                      << (l.created ? " (criado): " : " ao que era: ") << l.reason << "\n";
        std::cerr << (result.notPutBack.empty() ? "ulv: nada foi gravado\n" : "ulv: os outros ficaram como eram\n");
        return kProblem;
    }
    // In place but not known to be durable: written, as the one-file writers
    // count it, with the reason beside each file.
    for (const auto& u : result.unconfirmed)
        std::cerr << "ulv: aviso: " << pathOf(u.file) << ": " << u.reason << "\n";
    std::cout << counts << "\n";
    return sayLeftOut();
}

int apply(const Invocation& call)
{
    double seconds = kDefaultWait;
    if (call.has("--wait") && !waitSeconds(call.value("--wait"), seconds))
        return call.usageError("valor inválido para --wait: '" + call.value("--wait") +
                               "' (um número de segundos, 0 ou mais)");
    return TableApply(call, seconds).run();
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
                    {"--bom", "", "começa o CSV com a marca de ordem de bytes do UTF-8"},
                    {.name = "--sep",
                     .value = "SEPARADOR",
                     .help = "separa as células com ';', como as planilhas em português\n"
                             "(padrão ',')",
                     .kind = Kind::choice,
                     .choices = {",", ";"}}},
        .description = "Uma linha por arquivo de criatura de PASTA/npc/ (padrão .), na ordem em que o\n"
                       "editor os lista; a coluna file é o nome do arquivo, há uma coluna por campo,\n"
                       "com os nomes de 'ulv creature show' (posições de item incluídas), e a coluna\n"
                       "version diz a versão do arquivo, que 'ulv creatures apply' confere. CSV pela\n"
                       "RFC 4180, em UTF-8 (--sep ';' separa as células com ';'); um texto que uma\n"
                       "planilha leria como fórmula, número ou data vai precedido de um apóstrofo.\n",
        .run = table,
    };
    Command applyCommand{
        .name = "apply",
        .summary = "grava em PASTA/npc/ o que uma tabela mudou",
        .arguments = {"TABELA", "[PASTA]"},
        .options = {{"--dry-run", "", "mostra o que mudaria e não grava nada"},
                    {"--force", "", "grava também os arquivos que mudaram ou foram removidos desde\na tabela"},
                    {"--partial", "", "grava as linhas sem problema e recusa só as outras"},
                    {"--wait", "SEGUNDOS",
                     "espera no máximo isso (padrão 30) enquanto outro programa\n"
                     "grava a pasta; depois sai com 1, dizendo quem a trava"}},
        .description = "Lê uma tabela de 'ulv creatures table' (CSV ou JSON; '-' lê a entrada padrão)\n"
                       "e grava em PASTA/npc/ (padrão .) cada linha cujos bytes diferem do arquivo,\n"
                       "juntas e com o mesmo cuidado do \"Salvar todos\"; arquivos sem linha ficam\n"
                       "como estão, e uma linha que não muda nada não grava nada. As colunas file e\n"
                       "name são obrigatórias; uma coluna ausente fica como está no arquivo. Tudo é\n"
                       "conferido antes: uma coluna desconhecida, um valor fora do intervalo, um nome\n"
                       "que não pode ser nome de arquivo, um arquivo que mudou ou foi removido desde a\n"
                       "tabela (coluna version), duas linhas que chegam a um arquivo (o mesmo nome,\n"
                       "ou links para um arquivo) é dito com a linha e a coluna, e então nada é\n"
                       "gravado (saída 1); com --partial, só essas linhas são recusadas, as outras\n"
                       "são gravadas, e a saída é 1. Grava todos os arquivos ou nenhum. Mostra os\n"
                       "campos mudados de cada arquivo.\n"
                       "Uma linha com a coluna version vazia cria um arquivo que não existe (e é\n"
                       "recusada se ele existe). Para fazer uma criatura nova a partir de outra,\n"
                       "copie a linha dela, dê um nome novo nas colunas file e name e esvazie a\n"
                       "coluna version.\n",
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
