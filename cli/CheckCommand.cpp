// ulv check: the references between the files of one working folder.

#include "cli/Commands.h"
#include "cli/FolderCheck.h"
#include "cli/Output.h"

#include <iostream>

namespace ulv::cli {

namespace {

// Builds the --json document in insertion order. A finding's "line" is written only when above 0
// and its "field" only when not empty, so a script tests for the key instead of for a placeholder
// value.
nlohmann::ordered_json reportJson(const FolderReport& report)
{
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    for (const auto& f : report.findings) {
        nlohmann::ordered_json item;
        item["kind"] = f.kind;
        item["file"] = f.file;
        if (f.line > 0)
            item["line"] = f.line;
        if (!f.field.empty())
            item["field"] = f.field;
        item["message"] = f.message;
        findings.push_back(std::move(item));
    }
    nlohmann::ordered_json document;
    document["findings"] = std::move(findings);
    document["skipped"] = report.skipped;
    // Made an object explicitly, so that a report without counts still prints {} and not null.
    nlohmann::ordered_json summary = nlohmann::ordered_json::object();
    for (const auto& [name, count] : report.counts)
        summary[name] = count;
    document["summary"] = std::move(summary);
    return document;
}

// Runs the check once and prints its report in one of two forms. A list that cannot be read and a
// check that cannot run both end in kProblem with nothing on standard output.
int runFolderCheck(const Invocation& call)
{
    FolderCheckOptions options;
    if (!call.args.empty())
        options.folder = call.args[0];
    // Without --items the value is empty, so an input that is not ready counts as an error only
    // when the option was really given.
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
    // The report is rewritten in place before the output form is chosen, so the lines and the JSON
    // name the files alike.
    for (auto& f : report.findings) {
        f.file = items.shown(f.file);
        f.message = items.shown(f.message);
    }
    for (auto& s : report.skipped)
        s = items.shown(s);
    report.summary = items.shown(report.summary);
    if (call.has("--json")) {
        std::cout << jsonText(reportJson(report));
    } else {
        for (const auto& f : report.findings)
            std::cout << f.text() << "\n";
        for (const auto& s : report.skipped)
            std::cout << "aviso: " << s << "\n";
        std::cout << report.summary << "\n";
    }
    // Only findings decide the exit status: skipped checks are printed as warnings and leave it at
    // kOk.
    return report.findings.empty() ? kOk : kProblem;
}

} // namespace

Command checkCommand()
{
    // The brackets in "[PASTA]" are what make the argument optional to the parser. "--json"
    // declares neither a value nor a kind, which makes it a flag, while "--items" states its kind
    // openly.
    return {
        .name = "check",
        .summary = "referências entre os arquivos de uma pasta",
        .arguments = {"[PASTA]"},
        .options = {{.name = "--items", .value = "ARQUIVO", .kind = Kind::file}, {"--json"}},
        .description = "Confere as referências entre os arquivos de uma pasta de trabalho (padrão .):\n"
                       "  - Leader e Follower da lista de spawns sem arquivo de criatura em npc/\n"
                       "    (e o arquivo que difere só em maiúsculas e minúsculas, se houver);\n"
                       "  - posições de item das criaturas com um item que não está na lista de itens;\n"
                       "  - efeitos dos itens que ItemEffect.h não define;\n"
                       "  - números de item repetidos na lista (vale a linha posterior);\n"
                       "  - arquivos de criatura cujo campo name difere do nome do arquivo.\n"
                       "A lista de itens é PASTA/itemlist.csv, ou a indicada com --items ('-' lê a\n"
                       "entrada padrão). Uma linha por problema, com arquivo e linha ou campo; --json\n"
                       "para scripts. Saída 1 quando há algum problema.\n",
        .run = runFolderCheck,
    };
}

} // namespace ulv::cli
