#include "cli/Output.h"

#include "platform/SafeSave.h"
#include "platform/SystemError.h"
#include "platform/TextFile.h"

#include <cerrno>
#include <iostream>
#include <iterator>

namespace ulv::cli {

namespace {

using ordered_json = nlohmann::ordered_json;

std::string scalar(const ordered_json& value)
{
    return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::string oneLine(const ordered_json& value, bool spaced)
{
    if (!spaced || !(value.is_object() || value.is_array()))
        return scalar(value);
    std::string out = value.is_object() ? "{" : "[";
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it, first = false) {
        out += first ? "" : ", ";
        if (value.is_object())
            out += scalar(it.key()) + ": ";
        out += oneLine(*it, spaced);
    }
    return out + (value.is_object() ? "}" : "]");
}

void put(const ordered_json& value, const JsonLayout& layout, int level, std::string& out)
{
    bool container = value.is_object() || value.is_array();
    bool scalarList = value.is_array() && !value.empty() && !value.front().is_object() && !value.front().is_array();
    if (!container || value.empty() || level >= layout.expanded || (layout.inlineScalarLists && scalarList)) {
        out += oneLine(value, layout.spaced);
        return;
    }
    const std::string indent(2 * static_cast<std::size_t>(level + 1), ' ');
    out += value.is_object() ? "{\n" : "[\n";
    for (auto it = value.begin(); it != value.end();) {
        out += indent;
        if (value.is_object())
            out += scalar(it.key()) + ": ";
        put(*it, layout, level + 1, out);
        out += ++it != value.end() ? ",\n" : "\n";
    }
    out += indent.substr(2) + (value.is_object() ? "}" : "]");
}

// The deepest nesting of the text, counted without parsing it, so that a
// hostile document never reaches a reader that recurses.
int nestingDepth(const std::string& text)
{
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

} // namespace

std::string jsonText(const ordered_json& document, const JsonLayout& layout)
{
    std::string out;
    put(document, layout, 0, out);
    return out + "\n";
}

bool readInput(const std::string& path, std::string& bytes)
{
    if (path == "-") {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
        return !std::cin.bad();
    }
    return ulv::readBinaryFile(path, bytes);
}

void cannotRead(const std::string& path)
{
    const std::string why = path == "-" ? ulv::reasonText(EIO) : ulv::readError(path);
    std::cerr << "ulv: não foi possível ler " << path << (why.empty() ? "" : ": " + why) << "\n";
}

int cannotWrite(const std::string& path, const std::string& reason)
{
    std::cerr << "ulv: não foi possível gravar " << path << ": " << reason << "\n";
    return kProblem;
}

bool readJsonInput(const std::string& path, ordered_json& document)
{
    std::string text;
    if (!readInput(path, text)) {
        cannotRead(path);
        return false;
    }
    return parseJson(path, text, document);
}

bool parseJson(const std::string& path, const std::string& text, ordered_json& document)
{
    if (nestingDepth(text) > kMaxJsonDepth) {
        std::cerr << "ulv: " << path << ": o JSON tem mais de " << kMaxJsonDepth
                  << " níveis de listas e objetos aninhados; nenhum documento do ulv passa de 4\n";
        return false;
    }
    try {
        document = ordered_json::parse(text);
    } catch (const ordered_json::parse_error& e) {
        std::cerr << "ulv: " << path << " não é um JSON válido: " << e.what() << "\n";
        return false;
    }
    return true;
}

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
    const std::string& input = call.args[0];
    const std::string& output = call.args[1];
    ordered_json document;
    if (!readJsonInput(input, document))
        return kProblem;
    std::vector<std::string> errors, warnings;
    if (!decode(document, errors, warnings))
        return nothingWritten(input, output, errors);
    warn(input, warnings);
    std::string reason;
    if (!write(output, reason))
        return cannotWrite(output, reason);
    return kOk;
}

} // namespace ulv::cli
