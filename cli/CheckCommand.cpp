// ulv check: the references between the files of one working folder.

#include "cli/Commands.h"
#include "cli/FolderCheck.h"
#include "cli/Output.h"
#include "platform/ControlText.h"

#include <algorithm>
#include <iostream>

namespace ulv::cli {

namespace {

// The kinds the options report, in the order of findingKinds(): those of
// --kind (every kind without it) but those of --ignore.
std::vector<std::string> kindsReported(const Invocation& call)
{
    // Both options can repeat, so each is read as a list, and --ignore is applied after --kind.
    // Asking for item-effect and slot-item while ignoring slot-item leaves item-effect alone, and
    // asking for and ignoring the same kind leaves an empty list.
    const std::vector<std::string> asked = call.values("--kind"), ignored = call.values("--ignore");
    std::vector<std::string> kinds;
    // Walking the table, not the options, fixes the order and drops repeats: a kind named twice on
    // the command line still comes out once.
    for (const auto& k : findingKinds())
        if ((asked.empty() || std::find(asked.begin(), asked.end(), k.name) != asked.end()) &&
            std::find(ignored.begin(), ignored.end(), k.name) == ignored.end())
            kinds.emplace_back(k.name);
    return kinds;
}

// How many findings of each kind reported, in that order.
std::vector<std::pair<std::string, long long>> countsByKind(const FolderReport& report,
                                                            const std::vector<std::string>& kinds)
{
    // A kind without findings stays in the result with a count of 0, so --summary has a line for
    // each kind chosen. The findings are gone through once per kind.
    std::vector<std::pair<std::string, long long>> counts;
    for (const auto& kind : kinds)
        counts.emplace_back(kind, std::count_if(report.findings.begin(), report.findings.end(),
                                                [&](const Finding& f) { return f.kind == kind; }));
    return counts;
}

// `summaryKinds` selects the form of the document: null lists the findings, otherwise the counts
// of those kinds take their place under "kinds". The keys are written in the order they are
// inserted here.
nlohmann::ordered_json reportJson(const FolderReport& report, const std::vector<std::string>* summaryKinds)
{
    nlohmann::ordered_json document;
    if (summaryKinds) {
        nlohmann::ordered_json kinds = nlohmann::ordered_json::object();
        for (const auto& [kind, count] : countsByKind(report, *summaryKinds))
            kinds[kind] = count;
        document["kinds"] = std::move(kinds);
    }
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    // With a summary the loop runs over an empty vector and builds nothing. Since one arm of the
    // choice is a temporary, the other arm is a copy of the findings; the range-for keeps either
    // alive until the loop ends.
    for (const auto& f : summaryKinds ? std::vector<Finding>() : report.findings) {
        nlohmann::ordered_json item;
        item["kind"] = f.kind;
        item["file"] = f.file;
        // A finding without a line number, or without a field, leaves the key out instead of
        // writing 0 or an empty text, so a script must test for the key.
        if (f.line > 0)
            item["line"] = f.line;
        if (!f.field.empty())
            item["field"] = f.field;
        item["message"] = f.message;
        findings.push_back(std::move(item));
    }
    if (!summaryKinds)
        document["findings"] = std::move(findings);
    document["skipped"] = report.skipped;
    nlohmann::ordered_json summary = nlohmann::ordered_json::object();
    for (const auto& [name, count] : report.counts)
        summary[name] = count;
    document["summary"] = std::move(summary);
    return document;
}

// Checks the folder once and prints the report in one of three forms. The exit status does not
// depend on the form.
int runFolderCheck(const Invocation& call)
{
    FolderCheckOptions options;
    if (!call.args.empty())
        options.folder = call.args[0];
    const std::vector<std::string> kinds = kindsReported(call);
    // The set is filled in only when one of the two options was given, even if the options cancel
    // each other and it comes out empty. Without them the default of FolderCheckOptions stands.
    if (call.has("--kind") || call.has("--ignore"))
        options.kinds.emplace(kinds.begin(), kinds.end());
    const bool summary = call.has("--summary");
    // An input that is not ready is an error only if --items was given; without the option the
    // check goes on. `items` must live until the end, since its shown() is still needed after
    // checkFolder().
    InputFile items(call.value("--items"));
    if (!items.ready() && call.has("--items")) {
        cannotRead(call.value("--items"));
        return kProblem;
    }
    options.itemList = items.path();
    FolderReport report;
    std::string error;
    if (!checkFolder(options, report, error)) {
        std::cerr << "ulv: " << items.shown(error) << "\n";
        return kProblem;
    }
    // The texts are rewritten in the report itself, before the output form is chosen, so JSON,
    // summary and plain list show the same names. A new text field that can hold the list's path
    // needs the same step here.
    for (auto& f : report.findings) {
        f.file = items.shown(f.file);
        f.message = items.shown(f.message);
    }
    for (auto& s : report.skipped)
        s = items.shown(s);
    report.summary = items.shown(report.summary);
    // --json is tested first, so together with --summary it gives the counts as JSON, not as text.
    if (call.has("--json")) {
        std::cout << jsonText(reportJson(report, summary ? &kinds : nullptr));
    } else if (summary) {
        for (const auto& [kind, count] : countsByKind(report, kinds)) {
            const auto& known = findingKinds();
            // The result is used without a test against end(): each kind here came out of
            // findingKinds() through kindsReported(), so it is found. Kinds from another source
            // would need that test.
            const auto meaning =
                std::find_if(known.begin(), known.end(), [&](const FindingKind& k) { return k.name == kind; });
            std::cout << kind << ": " << count << " (" << meaning->meaning << ")\n";
        }
        for (const auto& s : report.skipped)
            std::cout << "aviso: " << ulv::escapeControlText(s) << "\n";
        std::cout << ulv::escapeControlText(report.summary) << "\n";
    } else {
        for (const auto& f : report.findings)
            std::cout << f.text() << "\n";
        for (const auto& s : report.skipped)
            std::cout << "aviso: " << ulv::escapeControlText(s) << "\n";
        std::cout << ulv::escapeControlText(report.summary) << "\n";
    }
    // Only findings of the kinds chosen make the status kProblem. Skipped files are printed as
    // warnings and do not change it.
    return report.findings.empty() ? kOk : kProblem;
}

// Supplies the accepted values of --kind and --ignore from the same table that kindsReported()
// walks, so a kind added there is accepted by both options at once.
std::vector<std::string> kindNames()
{
    std::vector<std::string> names;
    for (const auto& k : findingKinds())
        names.emplace_back(k.name);
    return names;
}

} // namespace

// The choices come from the table of kinds, but the list of kinds in the description is written by
// hand and must be extended along with the table.
Command checkCommand()
{
    return {
        .name = "check",
        .summary = "referências entre os arquivos de uma pasta",
        .arguments = {"[PASTA]"},
        .options = {{.name = "--items", .value = "ARQUIVO", .kind = Kind::file},
                    {"--json"},
                    {.name = "--kind",
                     .value = "TIPO",
                     .help = "só os problemas desse tipo (pode repetir)",
                     .kind = Kind::choice,
                     .choices = kindNames(),
                     .unknown = "tipo desconhecido"},
                    {.name = "--ignore",
                     .value = "TIPO",
                     .help = "deixa de fora os problemas desse tipo (pode repetir)",
                     .kind = Kind::choice,
                     .choices = kindNames(),
                     .unknown = "tipo desconhecido"},
                    {"--summary", "", "conta os problemas de cada tipo em vez de listá-los"}},
        .description = "Confere as referências entre os arquivos de uma pasta de trabalho (padrão .),\n"
                       "cada problema com o seu TIPO:\n"
                       "  - spawn-creature: Leader e Follower da lista de spawns sem arquivo de\n"
                       "    criatura em npc/ (e o arquivo que difere só em maiúsculas e minúsculas);\n"
                       "  - creature-name: arquivos de criatura cujo campo name difere do nome do\n"
                       "    arquivo;\n"
                       "  - slot-item: posições de item das criaturas com um item que não está na\n"
                       "    lista de itens;\n"
                       "  - item-effect: efeitos dos itens que ItemEffect.h não define;\n"
                       "  - item-repeated: números de item repetidos na lista (vale a linha\n"
                       "    posterior).\n"
                       "A lista de itens é PASTA/itemlist.csv, ou a indicada com --items ('-' lê a\n"
                       "entrada padrão). Uma linha por problema, com arquivo e linha ou campo; --json\n"
                       "para scripts. --kind e --ignore escolhem os tipos, e a última linha conta\n"
                       "os deixados de fora; --summary dá só quantos há de cada tipo. Saída 1\n"
                       "quando há algum problema dos tipos escolhidos.\n",
        .run = runFolderCheck,
    };
}

} // namespace ulv::cli
