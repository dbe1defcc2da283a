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
#include "platform/TextFile.h"

#include <iostream>
#include <map>
#include <set>

namespace ulv::cli {

namespace {

std::string npcFolder(const std::string& folder) { return (folder == "." ? "" : folder + "/") + "npc/"; }

// The creature files of the folder, in the order the editor lists them:
// name and image. False after saying why when the folder cannot be listed.
bool readCreatures(const std::string& npc, std::vector<std::pair<std::string, std::string>>& files)
{
    std::vector<ulv::FolderEntry> entries;
    if (!ulv::listFolder(npc, entries)) {
        const std::string why = ulv::folderReadError(npc);
        std::cerr << "ulv: não foi possível ler " << npc << (why.empty() ? "" : ": " + why) << "\n";
        return false;
    }
    std::string image;
    for (const auto& e : entries) {
        if (!e.regularFile || ulv::isTempFileName(e.name))
            continue;
        if (ulv::readBinaryFile(npc + e.name, image) && image.size() == kMobFileSize)
            files.emplace_back(e.name, image);
    }
    return true;
}

int table(const Invocation& call)
{
    const std::string folder = call.args.empty() ? "." : call.args[0];
    std::vector<std::pair<std::string, std::string>> files;
    if (!readCreatures(npcFolder(folder), files))
        return kProblem;
    std::string out;
    if (call.has("--json")) {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (const auto& [name, image] : files)
            rows.push_back(rowJson(tableRow(name, image)));
        out = jsonText(rows, {.expanded = 1, .spaced = true});
    } else {
        out.reserve(files.size() * 1400);
        appendCsvRow(out, tableColumns());
        for (const auto& [name, image] : files)
            appendCsvRow(out, tableRow(name, image));
    }
    const std::string output = call.value("-o");
    if (output.empty()) {
        std::cout << out;
        return kOk;
    }
    std::string reason;
    return ulv::replaceFile(output, out, &reason) ? kOk : cannotWrite(output, reason);
}

// A table's rows as cells under their column names, with where each row is
// ("tabela.csv:12", "tabela.json: registro 3"). False after saying why.
struct Rows {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> where;
};

bool readTable(const std::string& path, Rows& rows)
{
    std::string text;
    if (!readInput(path, text)) {
        cannotRead(path);
        return false;
    }
    if (text.find_first_not_of(" \t\r\n") != std::string::npos && text[text.find_first_not_of(" \t\r\n")] == '[') {
        nlohmann::ordered_json document;
        if (!readJsonInput(path, document))
            return false;
        if (!document.is_array()) {
            std::cerr << "ulv: " << path << ": esperada uma lista de registros\n";
            return false;
        }
        std::map<std::string, std::size_t> index;
        for (std::size_t r = 0; r < document.size(); ++r) {
            const auto& record = document[r];
            rows.where.push_back(path + ": registro " + std::to_string(r + 1));
            if (!record.is_object()) {
                std::cerr << "ulv: " << rows.where.back() << ": esperado um objeto\n";
                return false;
            }
            std::vector<std::string> cells(rows.header.size());
            for (const auto& [key, value] : record.items()) {
                auto [it, added] = index.emplace(key, rows.header.size());
                if (added) {
                    rows.header.push_back(key);
                    for (auto& earlier : rows.cells)
                        earlier.emplace_back();
                }
                cells.resize(rows.header.size());
                cells[it->second] = value.is_string() ? value.get<std::string>() : value.dump();
            }
            rows.cells.push_back(std::move(cells));
        }
        return true;
    }
    std::vector<std::vector<std::string>> csv;
    std::vector<int> lines;
    int badLine = 0;
    if (!parseCsv(text, csv, lines, badLine)) {
        std::cerr << "ulv: " << path << ":" << badLine << ": aspas abertas que não se fecham\n";
        return false;
    }
    if (csv.empty()) {
        std::cerr << "ulv: " << path << ": a tabela está vazia (falta a linha de cabeçalho)\n";
        return false;
    }
    rows.header = csv[0];
    for (std::size_t r = 1; r < csv.size(); ++r) {
        rows.where.push_back(path + ":" + std::to_string(lines[r]));
        rows.cells.push_back(std::move(csv[r]));
    }
    return true;
}

struct Change {
    std::string file;     // name in npc/, in the files' code page
    std::string before;   // empty for a new file
    std::string after;
};

int apply(const Invocation& call)
{
    const std::string& tablePath = call.args[0];
    const std::string folder = call.args.size() > 1 ? call.args[1] : ".";
    const std::string npc = npcFolder(folder);
    Rows rows;
    if (!readTable(tablePath, rows))
        return kProblem;

    std::vector<std::string> errors;
    const auto& known = tableColumns();
    std::vector<std::size_t> columnOf(rows.header.size(), 0);
    std::set<std::string> seenColumns;
    for (std::size_t c = 0; c < rows.header.size(); ++c) {
        auto it = std::find(known.begin(), known.end(), rows.header[c]);
        if (it == known.end())
            errors.push_back(tablePath + ": coluna " + std::to_string(c + 1) + " '" + rows.header[c] +
                             "': coluna desconhecida");
        else if (!seenColumns.insert(rows.header[c]).second)
            errors.push_back(tablePath + ": coluna " + std::to_string(c + 1) + " '" + rows.header[c] + "': repetida");
        else
            columnOf[c] = static_cast<std::size_t>(it - known.begin());
    }
    for (const char* required : {kFileColumn, "name"})
        if (!seenColumns.count(required))
            errors.push_back(tablePath + ": falta a coluna '" + std::string(required) + "'");
    if (!errors.empty()) {
        for (const auto& e : errors)
            std::cerr << "ulv: " << e << "\n";
        std::cerr << "ulv: nada foi gravado\n";
        return kProblem;
    }

    std::vector<Change> changes;
    std::set<std::string> files;
    for (std::size_t r = 0; r < rows.cells.size(); ++r) {
        const auto& cells = rows.cells[r];
        const std::string& where = rows.where[r];
        if (cells.size() != rows.header.size()) {
            errors.push_back(where + ": a linha tem " + std::to_string(cells.size()) + " colunas; o cabeçalho tem " +
                             std::to_string(rows.header.size()));
            continue;
        }
        Change change;
        for (std::size_t c = 0; c < cells.size(); ++c)
            if (columnOf[c] == 0)
                change.file = ulv::utf8ToCp1252(cells[c]);
        if (!Creatures::isValidName(change.file)) {
            errors.push_back(where + ": coluna file: '" + ulv::cp1252ToUtf8(change.file) +
                             "' não pode ser o nome de um arquivo em npc/");
            continue;
        }
        if (!files.insert(change.file).second) {
            errors.push_back(where + ": coluna file: '" + ulv::cp1252ToUtf8(change.file) +
                             "' já aparece numa linha anterior");
            continue;
        }
        const std::string path = npc + change.file;
        if (ulv::readBinaryFile(path, change.before)) {
            if (change.before.size() != kMobFileSize) {
                errors.push_back(where + ": " + path + " tem " + std::to_string(change.before.size()) +
                                 " bytes; um arquivo de criatura tem " + std::to_string(kMobFileSize));
                continue;
            }
        } else if (ulv::fileIdentity(path).exists) {
            errors.push_back(where + ": não foi possível ler " + path + ": " + ulv::readError(path));
            continue;
        } else {
            change.before.clear();
        }
        change.after = change.before.empty() ? std::string(kMobFileSize, '\0') : change.before;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (columnOf[c] == 0)
                continue;
            std::string reason;
            if (!setField(columnOf[c], cells[c], change.after, reason))
                errors.push_back(where + ": coluna " + rows.header[c] + ": " + reason);
        }
        if (change.after != change.before)
            changes.push_back(std::move(change));
    }
    if (!errors.empty()) {
        for (const auto& e : errors)
            std::cerr << "ulv: " << e << "\n";
        std::cerr << "ulv: nada foi gravado\n";
        return kProblem;
    }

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
    if (changes.empty()) {
        std::cout << counts << "\n";
        return kOk;
    }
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
        .missing = "falta o subcomando (table ou apply)",
        .commands = {tableCommand, applyCommand},
    };
}

} // namespace ulv::cli
