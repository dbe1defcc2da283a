/*
 * Runs a pack command as a chain that ends at the first failing step: read the document, decode
 * it, print the warnings, write the output.
 */
#include "cli/Pack.h"

#include "cli/Files.h"
#include "cli/JsonInput.h"

#include <iostream>

namespace ulv::cli {

int nothingWritten(const std::string& input, const std::string& output, const std::vector<std::string>& errors)
{
    for (const auto& e : errors)
        std::cerr << "ulv: " << input << ": " << e << "\n";
    std::cerr << "ulv: nada foi gravado em " << output << "\n";
    return kProblem;
}

void warn(const std::string& input, const std::vector<std::string>& warnings)
{
    for (const auto& w : warnings)
        std::cerr << "ulv: aviso: " << input << ": " << w << "\n";
}

int pack(const Invocation& call, const Decode& decode, const Write& write)
{
    // Both arguments are indexed unchecked, so the invocation must arrive with at least two.
    const std::string& input = call.args[0];
    const std::string& output = call.args[1];
    nlohmann::ordered_json document;
    if (!readJsonInput(input, document))
        return kProblem;
    std::vector<std::string> errors, warnings;
    if (!decode(document, errors, warnings))
        return nothingWritten(input, output, errors);
    // A failed decode has returned by now, so its warnings are not printed, only its errors.
    warn(input, warnings);
    std::string reason;
    if (!write(output, reason))
        return cannotWrite(output, reason);
    return kOk;
}

} // namespace ulv::cli
