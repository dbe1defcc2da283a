// ulv creatures: every creature file of a folder as one table, and a table
// (edited in a spreadsheet) written back.

#include "cli/Commands.h"
#include "cli/CreatureTable.h"
#include "cli/Output.h"
#include "creatures/Creatures.h"
#include "creatures/Mob.h"
#include "platform/CodePage.h"
#include "platform/FileIdentity.h"
#include "platform/Folder.h"
#include "platform/SafeSave.h"
#include "platform/SystemError.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>
#include <unistd.h>

namespace ulv::cli {

namespace {

std::string npcFolder(const std::string& folder) { return (folder == "." ? "" : folder + "/") + "npc/"; }

// The creature files of one folder, opened relative to the folder's handle
// and read with one call each: a table of twenty thousand files pays for
// every system call.
class CreatureFolder {
public:
    explicit CreatureFolder(const std::string& npc) : fd_(::open(npc.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~CreatureFolder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    CreatureFolder(const CreatureFolder&) = delete;
    CreatureFolder& operator=(const CreatureFolder&) = delete;

    bool opened() const { return fd_ >= 0; }

    // The file's bytes into `image`; false when it does not open or read, or
    // holds other than a creature's number of bytes. One read asks for a
    // byte more than a creature: a file gives all it has up to the count
    // asked, so a longer file shows in the count. A pipe put in a file's
    // place does not block.
    bool read(const std::string& name, std::string& image) const
    {
        image.resize(kMobFileSize + 1);
        const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return false;
        ssize_t got = 0;
        do
            got = ::read(fd, image.data(), image.size());
        while (got < 0 && errno == EINTR);
        ::close(fd);
        image.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        return image.size() == kMobFileSize;
    }

private:
    int fd_;
};

// Hands each creature file of the folder, in the order the editor lists
// them, to `take` with its image. False after saying why when the folder
// cannot be listed.
bool readCreatures(const std::string& npc, const std::function<void(const std::string&, const std::string&)>& take)
{
    std::vector<ulv::FolderEntry> entries;
    CreatureFolder files(npc);
    if (!ulv::listFolder(npc, entries) || !files.opened()) {
        const std::string why = ulv::folderReadError(npc);
        std::cerr << "ulv: não foi possível ler " << npc << (why.empty() ? "" : ": " + why) << "\n";
        return false;
    }
    std::string image;
    for (const auto& e : entries) {
        if (!e.regularFile || ulv::isTempFileName(e.name))
            continue;
        if (files.read(e.name, image))
            take(e.name, image);
    }
    return true;
}

int table(const Invocation& call)
{
    const std::string folder = call.args.empty() ? "." : call.args[0];
    const bool json = call.has("--json");
    const std::string output = call.value("-o");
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
        appendCsvRow(out, tableColumns());
    }
    const bool listed = readCreatures(npcFolder(folder), [&](const std::string& name, const std::string& image) {
        if (json) {
            rows.push_back(rowJson(name, image));
            return;
        }
        appendCsvRow(out, name, image);
        if (out.size() >= kPiece)
            send();
    });
    if (!listed)
        return kProblem;
    if (json)
        out = jsonText(rows, {.expanded = 1, .spaced = true});
    send();
    if (file && !file->commit())
        return cannotWrite(output, file->error());
    return kOk;
}

// Hands each row of a table (CSV or JSON) to `take` with where it is
// ("tabela.csv:12", "tabela.json: registro 3"), after the header. A key that
// a JSON record leaves out is a cell without data (a null view), as a column
// a CSV table leaves out: the file keeps its value. False after saying why
// when the table cannot be read.
// A CSV row that `passOver` takes (it is given the reader at the start of
// each row) is not split into cells nor handed on.
using RowTaker = std::function<void(const std::vector<std::string_view>& cells, const std::string& where)>;

bool readTable(const std::string& path, std::vector<std::string>& header, const std::function<void()>& headerRead,
               const RowTaker& take, const std::function<bool(CsvReader&)>& passOver)
{
    std::string text;
    if (!readInput(path, text)) {
        cannotRead(path);
        return false;
    }
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] == '[') {
        nlohmann::ordered_json document;
        if (!parseJson(path, text, document))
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
    std::string file;   // name in npc/, in the files' code page
    std::string before; // empty for a new file
    std::string after;
};

int refuse(const std::vector<std::string>& errors)
{
    for (const auto& e : errors)
        std::cerr << "ulv: " << e << "\n";
    std::cerr << "ulv: nada foi gravado\n";
    return kProblem;
}

int apply(const Invocation& call)
{
    const std::string& tablePath = call.args[0];
    const std::string folder = call.args.size() > 1 ? call.args[1] : ".";
    const std::string npc = npcFolder(folder);

    std::vector<std::string> header, errors;
    std::vector<std::size_t> columnOf; // the column of tableColumns() of each column of the table
    std::size_t fileColumn = 0;
    bool headerFaulty = false;
    bool canonical = false; // the columns of the table, in its order
    auto checkHeader = [&] {
        const auto& known = tableColumns();
        std::set<std::string> seen;
        for (std::size_t c = 0; c < header.size(); ++c) {
            auto it = std::find(known.begin(), known.end(), header[c]);
            const std::string where = tablePath + ": coluna " + std::to_string(c + 1) + " '" + header[c] + "': ";
            if (it == known.end())
                errors.push_back(where + "coluna desconhecida");
            else if (!seen.insert(header[c]).second)
                errors.push_back(where + "repetida");
            columnOf.push_back(it == known.end() ? 0 : static_cast<std::size_t>(it - known.begin()));
            if (header[c] == kFileColumn)
                fileColumn = c;
        }
        for (const char* required : {kFileColumn, "name"})
            if (!seen.count(required))
                errors.push_back(tablePath + ": falta a coluna '" + std::string(required) + "'");
        headerFaulty = !errors.empty();
        canonical = header == known;
    };

    std::vector<Change> changes;
    std::unordered_set<std::string> files;
    Change change;
    const CreatureFolder folderFiles(npc);
    std::string image, unchanged;
    std::string imageOf; // the file whose bytes `image` holds, when a row did not match them

    // A row just as the table gives its file changes nothing: most rows of an
    // edited table. It is matched byte for byte before it is split into
    // cells; a row that does not match, or whose name or file has anything
    // to report, is left to takeRow.
    auto sameAsFile = [&](CsvReader& csv) {
        imageOf.clear();
        if (!canonical)
            return false;
        const std::string_view shown = csv.plainFirstCell();
        if (shown.empty())
            return false;
        std::string name = ulv::utf8ToCp1252(shown);
        if (!Creatures::isValidName(name) || ulv::cp1252ToUtf8(name) != shown || files.count(name) ||
            !folderFiles.read(name, image))
            return false;
        unchanged.clear();
        appendCsvRow(unchanged, name, image);
        unchanged.resize(unchanged.size() - 2); // the line end, which may be CR LF or LF in the table
        if (!csv.skipRow(unchanged)) {
            imageOf = std::move(name);
            return false;
        }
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
        const std::string shown(cells[fileColumn]);
        change.file = ulv::utf8ToCp1252(shown);
        if (!Creatures::isValidName(change.file) || ulv::cp1252ToUtf8(change.file) != shown) {
            errors.push_back(where + ": coluna file: '" + shown + "' não pode ser o nome de um arquivo em npc/");
            return;
        }
        if (!files.insert(change.file).second) {
            errors.push_back(where + ": coluna file: '" + shown + "' já aparece numa linha anterior");
            return;
        }
        const std::string path = npc + change.file;
        if (change.file == imageOf) {
            change.before = image;
        } else if (ulv::readBinaryFile(path, change.before)) {
            if (change.before.size() != kMobFileSize) {
                errors.push_back(where + ": " + path + " tem " + std::to_string(change.before.size()) +
                                 " bytes; um arquivo de criatura tem " + std::to_string(kMobFileSize));
                return;
            }
        } else if (ulv::fileIdentity(path).exists) {
            errors.push_back(where + ": não foi possível ler " + path + ": " + ulv::readError(path));
            return;
        } else {
            change.before.clear();
        }
        change.after = change.before.empty() ? std::string(kMobFileSize, '\0') : change.before;
        std::string reason;
        for (std::size_t c = 0; c < cells.size(); ++c)
            if (c != fileColumn && cells[c].data() && !setField(columnOf[c], cells[c], change.after, reason))
                errors.push_back(where + ": coluna " + header[c] + ": " + reason);
        if (change.after != change.before)
            changes.push_back(change);
    };
    if (!readTable(tablePath, header, checkHeader, takeRow, sameAsFile))
        return kProblem;
    if (!errors.empty())
        return refuse(errors);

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
    if (call.has("--dry-run")) {
        std::cout << counts << " (--dry-run: nada foi gravado)\n";
        return kOk;
    }
    if (!changes.empty()) {
        // One batch, as "Salvar todos" writes: each file whole or as it was,
        // made durable together.
        ulv::SafeBatch batch;
        for (const auto& c : changes)
            batch.add(npc + c.file, c.after);
        if (!batch.commit()) {
            std::size_t failed = 0;
            for (std::size_t i = 0; i < batch.size(); ++i) {
                if (batch.saved(i))
                    continue;
                ++failed;
                std::cerr << "ulv: não foi possível gravar " << npc + changes[i].file << ": " << batch.error(i) << "\n";
            }
            std::cerr << "ulv: " << failed << " de " << changes.size()
                      << " arquivos não foram gravados; os outros foram gravados\n";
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
                    {"--json", "", "uma lista JSON de registros em vez de CSV"}},
        .description = "Uma linha por arquivo de criatura de PASTA/npc/ (padrão .), na ordem em que o\n"
                       "editor os lista; a coluna file é o nome do arquivo, e há uma coluna por campo,\n"
                       "com os nomes de 'ulv creature show' (posições de item incluídas; os bytes que\n"
                       "o editor não usa em hexadecimal). CSV pela RFC 4180, em UTF-8.\n",
        .run = table,
    };
    Command applyCommand{
        .name = "apply",
        .summary = "grava em PASTA/npc/ o que uma tabela mudou",
        .arguments = {"TABELA", "[PASTA]"},
        .options = {{"--dry-run", "", "mostra o que mudaria e não grava nada"}},
        .description = "Lê uma tabela de 'ulv creatures table' (CSV ou JSON; '-' lê a entrada padrão)\n"
                       "e grava em PASTA/npc/ (padrão .) cada linha cujos bytes diferem do arquivo,\n"
                       "juntas e com o mesmo cuidado do \"Salvar todos\"; uma linha de um arquivo que\n"
                       "não existe o cria, e arquivos sem linha ficam como estão. As colunas file e\n"
                       "name são obrigatórias; uma coluna ausente fica como está no arquivo. Tudo é\n"
                       "conferido antes: uma coluna desconhecida, um valor fora do intervalo ou um nome\n"
                       "que não pode ser nome de arquivo é dito com a linha e a coluna, e então nada é\n"
                       "gravado (saída 1). Mostra os campos mudados de cada arquivo.\n",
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
