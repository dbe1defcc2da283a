// ulv diff: what differs between two working folders, record by record.

#include "cli/Commands.h"
#include "cli/Output.h"
#include "compare/FolderCompare.h"
#include "platform/CodePage.h"
#include "platform/ControlText.h"

#include <iostream>

namespace ulv::cli {

namespace {

using nlohmann::ordered_json;

// Conversion comes before escaping, so the escape works on the UTF-8 text that is printed and not
// on the raw code-page bytes.
std::string shownText(std::string_view bytes)
{
    return ulv::escapeControlText(ulv::cp1252ToUtf8(bytes));
}

// One side of a change as the text output shows it. Text is quoted so that an empty string prints
// as "" and stays distinct from a side with no value, which prints (nenhum). Hex values are
// printed as they come, unquoted.
std::string valueText(const CompareValue& value)
{
    switch (value.kind) {
    case CompareValue::Number: return std::to_string(value.number);
    case CompareValue::Text: return "\"" + shownText(value.text) + "\"";
    case CompareValue::Hex: return value.text;
    case CompareValue::None: break;
    }
    return "(nenhum)";
}

// Keeps the value's type for scripts: a number stays a JSON number and None becomes null, so
// neither can be mistaken for a string such as "10" or "(nenhum)". Text is converted because the
// JSON library works on UTF-8. No control escaping is done here: the serializer does its own.
ordered_json valueJson(const CompareValue& value)
{
    switch (value.kind) {
    case CompareValue::Number: return value.number;
    case CompareValue::Text: return ulv::cp1252ToUtf8(value.text);
    case CompareValue::Hex: return value.text;
    case CompareValue::None: break;
    }
    return nullptr;
}

// Callers rule out CompareSide::Both first; given Both, this would answer as for B.
const char* sideText(CompareSide side)
{
    return side == CompareSide::OnlyA ? "só em A" : "só em B";
}

// Same precondition as sideText: Both must have been handled before.
const char* sideJson(CompareSide side)
{
    return side == CompareSide::OnlyA ? "A" : "B";
}

// The lines of one list: the file alone when only one side has it, else each record that differs, a line per
// changed field.
template <typename Key, typename Name>
void printList(const ListComparison<Key>& list, const std::string& file, const Name& name)
{
    // This one line stands for the whole list, so its records are not named one by one.
    if (list.file != CompareSide::Both) {
        std::cout << file << ": " << sideText(list.file) << "\n";
        return;
    }
    for (const auto& [key, difference] : list.differences) {
        // The label is printed below without another escape, so a callback whose key is text from
        // a file must escape it itself, as the one for creatures does.
        const std::string label = name(key);
        if (difference.side != CompareSide::Both) {
            std::cout << label << ": " << sideText(difference.side) << "\n";
            continue;
        }
        // A record present on both sides with an empty change list prints nothing.
        for (const FieldChange& change : difference.changes)
            std::cout << label << ": " << shownText(change.field) << " " << valueText(change.a) << " → "
                      << valueText(change.b) << "\n";
    }
}

// The JSON counterpart of printList. keyName is the member that identifies a record and keyJson
// turns the key into its value. Members come out in the order they are set here, since the type is
// ordered_json.
template <typename Key, typename KeyJson>
ordered_json listJson(const ListComparison<Key>& list, const char* keyName, const KeyJson& keyJson)
{
    ordered_json out;
    // present is tested first, so list.file counts only when there is a list at all. The result is
    // "none", "both", "A" or "B".
    out["file"] = !list.present ? "none" : list.file == CompareSide::Both ? "both" : sideJson(list.file);
    // Made an array explicitly: a list with no differences then gives [] and not null.
    ordered_json differences = ordered_json::array();
    for (const auto& [key, difference] : list.differences) {
        ordered_json record;
        record[keyName] = keyJson(key);
        if (difference.side != CompareSide::Both) {
            // A record carries either "only" or "changes", never both, so a script can tell the
            // cases apart by which member exists.
            record["only"] = sideJson(difference.side);
        } else {
            ordered_json changes = ordered_json::array();
            for (const FieldChange& change : difference.changes)
                changes.push_back({{"field", ulv::cp1252ToUtf8(change.field)},
                                   {"a", valueJson(change.a)},
                                   {"b", valueJson(change.b)}});
            record["changes"] = std::move(changes);
        }
        differences.push_back(std::move(record));
    }
    out["differences"] = std::move(differences);
    return out;
}

// Needs both folders in call.args. A comparison that fails ends with kUsage before anything
// reaches standard output; otherwise the exit code says whether the folders are equal, the same
// for both output forms.
int runDiff(const Invocation& call)
{
    FolderComparison comparison;
    std::string error;
    if (!compareFolders(call.args[0], call.args[1], comparison, error)) {
        std::cerr << "ulv: " << ulv::escapeControlText(error) << "\n";
        return kUsage;
    }
    if (call.has("--json")) {
        ordered_json document;
        document["equal"] = comparison.equal();
        document["creatures"] =
            listJson(comparison.creatures, "file", [](const std::string& name) { return ulv::cp1252ToUtf8(name); });
        document["spawns"] = listJson(comparison.spawns, "entry", [](int number) { return number; });
        document["items"] = listJson(comparison.items, "item", [](int number) { return number; });
        // With --json the warnings travel inside the document, so a script gets everything from
        // standard output.
        document["warnings"] = comparison.warnings;
        std::cout << jsonText(document, {.expanded = 5});
    } else {
        // In text form warnings go to the error stream, leaving standard output with nothing but
        // differences.
        for (const std::string& warning : comparison.warnings)
            std::cerr << "ulv: aviso: " << ulv::escapeControlText(warning) << "\n";
        printList(comparison.creatures, "npc/", [](const std::string& name) { return "npc/" + shownText(name); });
        printList(comparison.spawns, "NPCGener.txt",
                  [](int number) { return "NPCGener.txt entrada " + std::to_string(number); });
        printList(comparison.items, "itemlist.csv",
                  [](int number) { return "itemlist.csv item " + std::to_string(number); });
    }
    return comparison.equal() ? kOk : kProblem;
}

} // namespace

// The option is declared here with the same spelling runDiff asks for in call.has(); the two must
// change together.
Command diffCommand()
{
    return {
        .name = "diff",
        .summary = "o que difere entre duas pastas de trabalho",
        .arguments = {"PASTA_A", "PASTA_B"},
        .options = {{"--json"}},
        .description = "Compara duas pastas de trabalho (a do servidor e uma cópia, uma versão, a\n"
                       "pasta de um colega): as criaturas de npc/ por nome de arquivo e campo (os\n"
                       "nomes de 'ulv creatures table'), as entradas de NPCGener.txt por número e\n"
                       "palavra-chave, os itens de itemlist.csv por número e campo (os adds como\n"
                       "adds.NOME). Uma linha por campo que difere, com o valor de A e o de B\n"
                       "(\"npc/Kobold: status.level 10 → 12\"), e uma por registro que só um lado\n"
                       "tem (\"npc/Orc: só em A\"). As pastas são só lidas: nenhum bloqueio, nenhum\n"
                       "arquivo escrito nelas (nem Log.log, nem cópia da lista de spawns). --json\n"
                       "para scripts. Saída 0 quando são iguais, 1 quando diferem, 2 quando uma\n"
                       "pasta ou um dos seus arquivos não pode ser lido.\n",
        .missing = "diff compara duas pastas: falta PASTA_A PASTA_B",
        .run = runDiff,
    };
}

} // namespace ulv::cli
