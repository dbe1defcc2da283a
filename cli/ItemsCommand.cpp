// ulv items: the item list checked, shown in either layout and packed from
// JSON in either layout.

#include "cli/Checks.h"
#include "cli/Commands.h"
#include "cli/ItemJson.h"
#include "cli/Output.h"
#include "items/ItemCsv.h"
#include "items/Items.h"
#include "platform/ListSize.h"

#include <iostream>

namespace ulv::cli {

namespace {

// The list given on the command line, or the editor's default path when there is none.
std::string listPath(const Invocation& call) { return call.args.empty() ? Items::kDefaultPath : call.args[0]; }

int checkItems(const Invocation& call)
{
    return printCheck(listPath(call), checkItemList, call.has("--json"));
}

// Reads the list in the chosen layout and prints it. The file is read through input.path(), while
// messages name the path as the user typed it.
int showItems(const Invocation& call)
{
    const std::string& path = call.args[0];
    InputFile input(path);
    if (!input.ready()) {
        cannotRead(path);
        return kProblem;
    }
    // A list over the size limit is refused before any of it is read.
    if (const std::string tooLarge = listSizeRefusalAt(input.path()); !tooLarge.empty()) {
        std::cerr << "ulv: não foi possível ler " << path << ": " << tooLarge << "\n";
        return kProblem;
    }
    std::map<int, Item> items;
    AddOrder order;
    if (call.value("--layout") == "written") {
        // Tells the two failures of readWrittenLayout apart: still 0 means the file could not be
        // read, another number is the line that does not fit the layout. In this branch `order`
        // stays empty, so the adds come out in name order.
        int badLine = 0;
        if (!readWrittenLayout(input.path(), items, badLine)) {
            if (badLine == 0) {
                cannotRead(path);
                return kProblem;
            }
            std::cerr << "ulv: " << path << ":" << badLine << ": a linha não está no layout que o editor grava\n";
            return kProblem;
        }
    } else if (!readItemList(input.path(), items, order)) {
        cannotRead(path);
        return kProblem;
    }
    // The JSON keeps each line's order of adds, so that packing it in the read
    // layout gives the line back; the listing keeps them in name order.
    if (call.has("--json"))
        std::cout << jsonText(itemsToJson(items, order), kItemsJsonLayout);
    else
        std::cout << itemsPlainText(itemsToJson(items));
    return kOk;
}

// Gives pack two steps that share `items` and `text` by reference: the first turns the document
// into records, and into the finished text for the read layout; the second writes the result. The
// second depends on what the first left behind, and both variables have to live until pack
// returns.
int packItems(const Invocation& call)
{
    // Without --layout the value is not "written", so the read layout is the default.
    const bool readLayout = call.value("--layout") != "written";
    std::map<int, Item> items;
    std::string text;
    return pack(
        call,
        [&](const nlohmann::ordered_json& document, std::vector<std::string>& errors,
            std::vector<std::string>& warnings) {
            // The && matters: the read layout is built only from records that were taken without a
            // fault. itemsFromJson receives a plain json copy with sorted keys, so the order of
            // the adds has to be taken from `document` itself. The written layout skips this step
            // and uses no add order.
            return itemsFromJson(document, items, errors) &&
                   (!readLayout || readLayoutText(items, addOrderOf(document), text, errors, warnings));
        },
        [&](const std::string& output, std::string& reason) {
            // The text was completed by the first step, so faults of the read layout come up
            // before the output is touched.
            if (readLayout)
                return writeOutput(output, text, reason);
            // The editor's own writer, so the bytes are the ones its save gives.
            OutputFile file(output);
            // commit is reached only when writeItemLines succeeded, so a list that broke off
            // halfway is not committed.
            bool written =
                writeItemLines(items, [&](std::string_view piece) { return file.write(piece); }) && file.commit();
            // The error is taken from `file` after both calls, so it covers a failed write as well
            // as a failed commit, and before `file` goes out of scope.
            reason = file.lastError();
            return written;
        });
}

} // namespace

// Builds the command tree for the parser. The subcommands are separate values first and are then
// put together in the order check, show, pack.
Command itemsCommand()
{
    Command check{
        .name = "check",
        .summary = "linhas da lista de itens ignoradas ou mal lidas",
        .arguments = {"[ARQUIVO]"},
        .options = {{"--json", "", "os problemas e o resumo em números, em JSON"}},
        .description = "Lê a lista de itens (padrão ./itemlist.csv) como o editor e mostra, com o número\n"
                       "da linha, as linhas ignoradas (primeiro campo menor que 1) ou mal lidas (nome\n"
                       "com espaço, que desloca as colunas; linha longa demais) e os efeitos perdidos\n"
                       "(nome sem valor no fim, nome repetido). Uma lista no layout que o editor grava\n"
                       "é reconhecida e dita numa linha só. Saída 1 quando há algum problema.\n",
        .run = checkItems,
    };
    // The choices here must match the word that showItems compares with: it looks for "written"
    // and treats the rest as the read layout, so a third choice would silently be read as the
    // default.
    Command show{
        .name = "show",
        .summary = "mostra cada item da lista de itens",
        .arguments = {"ARQUIVO"},
        .options = {{"--json"},
                    {.name = "--layout",
                     .help = "read (padrão): lê como o editor carrega a lista; written: lê uma lista que o "
                             "editor gravou (a coluna meshId incluída); uma linha fora desse layout é um erro",
                     .kind = Kind::choice,
                     .choices = {"read", "written"}}},
        .description = "Lê a lista de itens como o editor e mostra cada item com todos os campos, um\n"
                       "item por linha. Com --json, imprime o JSON que 'ulv items pack' aceita de volta.\n"
                       "ARQUIVO '-' lê a entrada padrão.\n",
        .missing = "falta o ARQUIVO",
        .run = showItems,
    };
    // Named packCommand so that it does not hide the function pack, which packItems calls. Its
    // --layout offers the same two words as show, so a list shown in one layout can be packed in
    // either.
    Command packCommand{
        .name = "pack",
        .summary = "grava a lista de itens descrita em JSON",
        .arguments = {"JSON", "SAIDA"},
        .options = {{.name = "--layout",
                     .help = "read (padrão): o layout da lista do servidor, que o editor e o servidor leem de "
                             "volta nos mesmos itens, com os efeitos na ordem do JSON; não tem a coluna meshId "
                             "(um meshId diferente de 0 é avisado), e um item que ele não guarda é um erro. "
                             "written: exatamente o que o \"Salvar\" do editor grava, que o editor reconhece e "
                             "lê de volta nos mesmos itens",
                     .kind = Kind::choice,
                     .choices = {"read", "written"}}},
        .description = "Grava em SAIDA a lista de itens descrita pelo JSON (o que 'ulv items show\n"
                       "--json' imprime); JSON '-' lê a entrada padrão e SAIDA '-' escreve na saída\n"
                       "padrão. Um campo desconhecido, ausente ou fora do intervalo é um erro, e então\n"
                       "nada é gravado.\n",
        .missing = "faltam o JSON e a SAIDA",
        .run = packItems,
    };
    // The parent has no run function of its own; the work is done by the three subcommands.
    return {
        .name = "items",
        .description = "'ulv items SUBCOMANDO --help' explica cada um.\n",
        .commands = {check, show, packCommand},
    };
}

} // namespace ulv::cli
