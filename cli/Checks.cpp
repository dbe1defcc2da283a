/*
 * Checks a spawn list or an item list for what would be lost, changed or misread, and prints the
 * result as text or JSON. printCheck() drives it: it opens the input, calls the check function it
 * was given and turns the CheckReport into output and exit status. A check returns false only when
 * the file could not be read and it has no reason to give; a refusal with a reason returns true
 * with `failed` set and `counts` left empty, which the JSON output relies on. The item check reads
 * the list in buffer-sized pieces and judges each with an ItemLineCheck, while the spawn check
 * loads a store and asks which entries and route points would survive a save.
 */
#include "cli/Checks.h"

#include "cli/Command.h"
#include "cli/ItemJson.h"
#include "cli/Output.h"
#include "items/ItemCsv.h"
#include "platform/CharClass.h"
#include "platform/ControlText.h"
#include "platform/ListSize.h"
#include "platform/Scan.h"
#include "platform/TextFile.h"
#include "spawns/SaveRuleReasons.h"
#include "spawns/Spawns.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <string_view>

namespace ulv::cli {

namespace {

std::string quoted(std::string_view text) { return std::string("'").append(text).append("'"); }

// The text of one read as the readers see it: a C string, without its line feed.
std::string_view lineText(const std::string& piece)
{
    // The view ends at the first zero byte, so "ab", a zero byte and "cd" give "ab". It points
    // into `piece`, which must outlive it.
    std::string_view text(piece.data(), ::strnlen(piece.data(), piece.size()));
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    return text;
}

// Whether the read ends in a line feed right after a comma or a space.
bool endsWithSeparator(const std::string& piece)
{
    // Works on the text with its line feed still there, which lineText() would have removed. A
    // line feed alone is too short and gives false.
    std::string_view text(piece.data(), ::strnlen(piece.data(), piece.size()));
    return text.size() >= 2 && text.back() == '\n' && (text[text.size() - 2] == ',' || text[text.size() - 2] == ' ');
}

// --- item list -------------------------------------------------------------

// Whether a group column gives its first number: "%d" after an optional
// leading full stop needs white space, a sign and at least one digit.
bool startsWithNumber(std::string_view field)
{
    // ".5" and "-3" pass; "Sword", a lone "-" and an empty field do not.
    if (!field.empty() && field.front() == '.')
        field.remove_prefix(1);
    while (!field.empty() && isCSpace(field.front()))
        field.remove_prefix(1);
    if (!field.empty() && (field.front() == '+' || field.front() == '-'))
        field.remove_prefix(1);
    return !field.empty() && field.front() >= '0' && field.front() <= '9';
}

// Strips spaces only, not tabs; a text of nothing but spaces comes back empty.
std::string_view trimmedBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The first column with adds: number, name, two groups, five numbers.
constexpr std::size_t kFirstAdd = 9;

// Made anew for each read. It keeps references to the position text and to the findings, so both
// must outlive it.
class ItemLineCheck {
public:
    ItemLineCheck(const std::string& where, std::vector<std::string>& findings) : where_(where), findings_(findings) {}

    // Checks one read of the list; true when the reader takes it as an item.
    bool check(const std::string& piece)
    {
        // `text` keeps the commas, which checkName() needs to see the columns as written. `fields`
        // holds views into `spaced`, where commas have become spaces, so `spaced` must live as
        // long as they are used.
        std::string_view text = lineText(piece);
        std::string spaced(text);
        std::replace(spaced.begin(), spaced.end(), ',', ' ');
        std::vector<std::string_view> fields;
        ulv::Tokens tokens(spaced);
        for (std::string_view f; tokens.next(f);)
            fields.push_back(f);
        if (fields.empty())
            return false; // a blank line holds nothing to lose

        Item item;
        // The reader's own parser gets the untouched piece and decides whether this is an item;
        // the checks below only explain how an accepted line is misread.
        if (!parseItemText(piece, item)) {
            report("o número do item " + quoted(fields[0]) + " não é 1 ou mais: a linha é ignorada");
            return false;
        }
        checkName(text, fields);
        checkAdds(fields, endsWithSeparator(piece));
        return true;
    }

private:
    void report(const std::string& message) { findings_.push_back(where_ + message); }

    void checkName(std::string_view text, const std::vector<std::string_view>& fields)
    {
        // Compares the column between the first two commas with the split fields. In "10,Long
        // Sword,1.0" the column is "Long Sword" but the name field is "Long", and "Sword" lands
        // where the first group belongs. The return keeps the same cause from being reported again
        // by the test below.
        std::size_t first = text.find(',');
        if (first != std::string_view::npos) {
            std::string_view column = text.substr(first + 1);
            std::string_view name = trimmedBlanks(column.substr(0, column.find(',')));
            if (name.find(' ') != std::string_view::npos) {
                report("o nome " + quoted(name) + " tem espaço: é lido como " + quoted(fields[1]) +
                       " e as colunas seguintes deslocam-se");
                return;
            }
        }
        // Catches the shift when no comma marks the columns: "10 Long Sword 1.0" has "Sword" as
        // its third field.
        if (fields.size() > 2 && !startsWithNumber(fields[2]))
            report("a terceira coluna " + quoted(fields[2]) +
                   " não é um grupo de números: um nome com espaço desloca as colunas seguintes");
    }

    // `lineFeedField`: the line feed after a final separator is a field of
    // its own, which the reader takes as the last name's value, 0.
    void checkAdds(const std::vector<std::string_view>& fields, bool lineFeedField)
    {
        // With nine leading fields, one name and a final comma there are 10 fields and `count` is
        // 11, so the name is paired with the line feed. Without that comma `count` stays 10 and
        // the name has no pair. Past the return `fields` holds at least nine entries, so the
        // subtraction further down cannot wrap.
        const std::size_t count = fields.size() + (lineFeedField ? 1 : 0);
        if (count <= kFirstAdd)
            return;
        // Two sets give one finding per repeated name: the second occurrence enters `repeated` and
        // is reported, a third is already there. A last name without a value is outside the loop,
        // because the reader ignores it.
        std::set<std::string_view> seen, repeated;
        for (std::size_t i = kFirstAdd; i + 1 < count; i += 2)
            if (!seen.insert(fields[i]).second && repeated.insert(fields[i]).second)
                report("o efeito " + quoted(fields[i]) + " aparece mais de uma vez: fica só o último valor");
        // An even number of fields after the first nine means that each name has its value.
        if ((fields.size() - kFirstAdd) % 2 == 0)
            return;
        if (lineFeedField)
            report("o efeito " + quoted(fields.back()) + " não tem valor no fim da linha: fica com o valor 0");
        else
            report("o efeito " + quoted(fields.back()) + " não tem valor no fim da linha: é ignorado");
    }

    const std::string& where_;
    std::vector<std::string>& findings_;
};

} // namespace

// The words are shared with the editor's spawn page.
std::vector<std::string> saveTestReasons(const Spawn& s)
{
    // The ulv:: is needed: without it this function would itself be a candidate for the call.
    return ulv::saveTestReasons(s);
}

// Returns false only if loading failed without a reason, which the caller reports as an unreadable
// file.
bool checkSpawnList(const std::string& path, CheckReport& report)
{
    Spawns store;
    if (!store.load(path, false)) {
        if (store.unreadableReason().empty())
            return false;
        // The editor refuses to save over such a list: the admin must mend it.
        report.summary = path + ": não pôde ser lido: " + store.unreadableReason();
        // `counts` stays empty here, so printCheck() puts the summary text under "unreadable" in
        // the JSON.
        report.failed = true;
        return true;
    }
    const std::vector<int>& lines = store.headerLines();
    int dropped = 0, points = 0;
    // The lines a save would not write back as they stand come in among the
    // entries, in file order.
    const std::vector<SpawnLineNote>& notes = store.lineNotes();
    // The iterator is shared between calls, so each note comes out once. This relies on the notes
    // being in ascending line order.
    auto note = notes.begin();
    const auto notesUpTo = [&](int line) {
        for (; note != notes.end() && note->line <= line; ++note)
            report.findings.push_back(path + ":" + std::to_string(note->line) + ": " + shownSpawnLineNote(*note));
    };
    for (const auto& [number, spawn] : store.entries()) {
        if (static_cast<std::size_t>(number) < lines.size())
            notesUpTo(lines[static_cast<std::size_t>(number)] - 1);
        std::string where = path + ":";
        // An entry number beyond the table of header lines is reported without a line number; the
        // bound test comes before each access.
        if (static_cast<std::size_t>(number) < lines.size())
            where += std::to_string(lines[static_cast<std::size_t>(number)]) + ":";
        where += " entrada " + std::to_string(number);
        // An entry that is dropped whole needs no findings about its route points, so they are
        // skipped and not counted.
        if (!passesSaveTest(*spawn)) {
            ++dropped;
            report.findings.push_back(where + " seria descartada ao salvar: " + ulv::saveTestReasonText(*spawn));
            continue;
        }
        // An invalid point is reported only if it holds data, since an empty one loses nothing.
        // Dest is worded apart because it is replaced by Start, not left out.
        for (RoutePoint p : kPointsAfterStart) {
            if (isValidPoint(*spawn, p) || !hasRouteData(*spawn, p))
                continue;
            ++points;
            report.findings.push_back(where + ": " + std::string(routePointName(p)) +
                                      (p == RoutePoint::Dest ? " seria trocado pelo ponto Start ao salvar"
                                                 : " seria omitido ao salvar") +
                                      " (X " + std::to_string(spawn->x(p)) + ", Y " + std::to_string(spawn->y(p)) +
                                      ", fora de 1..4095)");
        }
    }
    // Writes the notes after the last header, or all of them when the list has no entries.
    notesUpTo(std::numeric_limits<int>::max());
    report.summary = path + ": " + std::to_string(store.entries().size()) + " entradas; " + std::to_string(dropped) +
                     " seriam descartadas; " + std::to_string(points) +
                     " pontos de rota seriam omitidos ou trocados";
    report.counts = {{"entries", static_cast<long long>(store.entries().size())}, {"dropped", dropped}, {"points", points}};
    // "changedLines" is added only when there are notes, so its absence from the JSON means none.
    if (!notes.empty()) {
        report.summary += notes.size() == 1
                              ? std::string("; 1 linha seria perdida ou mudada")
                              : "; " + std::to_string(notes.size()) + " linhas seriam perdidas ou mudadas";
        report.counts.emplace_back("changedLines", static_cast<long long>(notes.size()));
    }
    // Route points are reported but do not fail the check on their own; dropped entries and
    // changed lines do.
    report.failed = dropped > 0 || !notes.empty();
    return true;
}

bool checkItemList(const std::string& path, CheckReport& report)
{
    ulv::TextReader file;
    if (!file.open(path))
        return false;
    // The size is tested before any line is read. As with an unreadable spawn list, `counts` stays
    // empty.
    if (const std::string tooLarge = listSizeRefusal(file.size()); !tooLarge.empty()) {
        report.summary = path + ": não pôde ser lido: " + tooLarge;
        report.failed = true;
        return true;
    }
    // A list the editor saved is in the written layout: every line would be
    // reported, for one cause.
    std::map<int, Item> written;
    // A list that parses in the written layout gets one finding with the command that converts it,
    // and the line checks are not run.
    if (readSavedItemList(path, written)) {
        report.findings.push_back(
            path + ": a lista está no layout que o editor grava (número,nome,meshId,...,), não no da lista do "
                   "servidor; 'ulv items show " +
            path + " --layout written --json | ulv items pack - SAIDA --layout read' a converte");
        report.summary = path + ": " + std::to_string(written.size()) + " itens no layout gravado; 1 problema";
        report.counts = {{"writtenLayoutItems", static_cast<long long>(written.size())}, {"problems", 1}};
        report.failed = true;
        return true;
    }
    // `line` counts lines of the file, not reads: the pieces of a long line share one number.
    int line = 1, items = 0;
    bool continued = false, reportedLong = false;
    for (std::string piece; file.readLine(piece, kItemLineBuffer);) {
        std::string where = path + ":" + std::to_string(line) + ": ";
        // A read that follows one without a line feed is the rest of a long line. A line that
        // takes three reads is reported at the second and not at the third; the flag is cleared
        // once the line feed arrives.
        if (continued && !reportedLong) {
            report.findings.push_back(where + "linha com mais de " + std::to_string(kItemLineBuffer - 1) +
                                      " caracteres: o resto é lido como outra linha");
            reportedLong = true;
        }
        items += ItemLineCheck(where, report.findings).check(piece);
        // Relies on a successful readLine() giving at least one character. A last line without a
        // line feed also sets this, but no read follows to report it.
        continued = piece.back() != '\n';
        if (!continued) {
            ++line;
            reportedLong = false;
        }
    }
    // `line` starts at 1 and is raised at each line feed. Two lines that both end in one leave it
    // at 3, giving 2; without the last line feed it stops at 2 and the unfinished line adds 1. An
    // empty file gives 0.
    int lines = line - 1 + (continued ? 1 : 0);
    report.summary = path + ": " + std::to_string(lines) + " linhas; " + std::to_string(items) + " itens lidos; " +
                     std::to_string(report.findings.size()) + " problemas";
    report.counts = {{"lines", lines}, {"items", items}, {"problems", static_cast<long long>(report.findings.size())}};
    report.failed = !report.findings.empty();
    return true;
}

// `check` is one of the functions above or another that keeps the same contract for its return
// value and report.
int printCheck(const std::string& path, bool (*check)(const std::string&, CheckReport&), bool json)
{
    CheckReport report;
    InputFile input(path);
    // The check runs only on an input that is ready. Either failure is reported under the path as
    // given, not the one the input was read from.
    if (!input.ready() || !check(input.path(), report)) {
        cannotRead(path);
        return kProblem;
    }
    for (auto& f : report.findings)
        f = input.shown(f);
    report.summary = input.shown(report.summary);
    if (json) {
        nlohmann::ordered_json document;
        document["findings"] = report.findings;
        nlohmann::ordered_json summary = nlohmann::ordered_json::object();
        for (const auto& [name, count] : report.counts)
            summary[name] = count;
        // Without counts the summary object would be empty and the reason lost, so the summary
        // text takes their place.
        if (report.counts.empty())
            summary["unreadable"] = report.summary;
        document["summary"] = std::move(summary);
        std::cout << jsonText(document);
    } else {
        // Names and values from the file reach the terminal escaped.
        for (const auto& f : report.findings)
            std::cout << ulv::escapeControlText(f) << "\n";
        std::cout << ulv::escapeControlText(report.summary) << "\n";
    }
    return report.failed ? kProblem : kOk;
}

} // namespace ulv::cli
