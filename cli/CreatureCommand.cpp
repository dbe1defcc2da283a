// ulv creature: one creature file as JSON or a listing, and back.

#include "cli/Commands.h"
#include "cli/CreatureJson.h"
#include "cli/Output.h"
#include "creatures/Mob.h"

#include <iostream>

namespace ulv::cli {

namespace {

// Builds one document from the image and prints it in either form, so the JSON and the listing
// show the same values. Problems go to standard error, which keeps them out of redirected output.
int showCreature(const Invocation& call)
{
    const std::string& path = call.args[0];
    std::string image;
    if (!readInput(path, image)) {
        cannotRead(path);
        return kProblem;
    }
    // creatureToJson reads at the layout's fixed offsets and checks no length itself, so a short
    // image has to be stopped here; a longer one would lose its tail without notice.
    if (image.size() != kMobFileSize) {
        std::cerr << "ulv: " << path << " tem " << image.size() << " bytes; um arquivo de criatura tem "
                  << kMobFileSize << "\n";
        return kProblem;
    }
    auto document = creatureToJson(image);
    std::cout << (call.has("--json") ? jsonText(document, kCreatureJsonLayout) : plainText(document));
    return kOk;
}

// Gives pack two callbacks: the first fills image from the document, the second writes it out.
// Both capture image by reference, so the bytes pass through this local and are only whole once
// the conversion has returned true.
int packCreature(const Invocation& call)
{
    std::string image;
    return pack(
        call,
        [&](const nlohmann::ordered_json& document, std::vector<std::string>& errors, std::vector<std::string>&) {
            // The ordered document converts to the plain json this function takes, which sorts its
            // keys; that does no harm, since fields are looked up by name.
            return creatureFromJson(document, image, errors);
        },
        [&](const std::string& output, std::string& reason) { return writeOutput(output, image, reason); });
}

} // namespace

Command creatureCommand()
{
    Command show{
        .name = "show",
        .summary = "mostra cada campo de um arquivo de criatura",
        .arguments = {"ARQUIVO"},
        .options = {{"--json"}},
        .description = "Mostra cada campo de um arquivo de criatura de 756 bytes pelo nome do campo:\n"
                       "os dois blocos de status, as 80 posições de item e, em hexadecimal, os bytes\n"
                       "que o editor não usa. Com --json, imprime o JSON que 'ulv creature pack' aceita\n"
                       "de volta, reproduzindo o arquivo byte a byte. ARQUIVO '-' lê a entrada padrão.\n",
        .missing = "falta o ARQUIVO",
        .run = showCreature,
    };
    // From here on, pack names this Command and hides the function packCreature calls.
    Command pack{
        .name = "pack",
        .summary = "grava o arquivo de criatura descrito em JSON",
        .arguments = {"JSON", "SAIDA"},
        .description = "Grava em SAIDA o arquivo de criatura de 756 bytes descrito pelo JSON (o que\n"
                       "'ulv creature show --json' imprime); JSON '-' lê a entrada padrão. Todos os\n"
                       "campos são obrigatórios; um campo desconhecido, ausente ou fora do intervalo\n"
                       "é um erro, e então nada é gravado. SAIDA é substituída por inteiro ou fica\n"
                       "como estava; SAIDA '-' escreve na saída padrão.\n",
        .missing = "faltam o JSON e a SAIDA",
        .run = packCreature,
    };
    return {
        .name = "creature",
        .description = "'ulv creature show --help' e 'ulv creature pack --help' explicam cada um.\n",
        .commands = {show, pack},
    };
}

} // namespace ulv::cli
