#pragma once
// What every command shares: its JSON printer, the reading of an input file
// or standard input, the messages about files, and the one way a pack
// command goes from a JSON document to a written file.

#include "cli/Command.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace ulv::cli {

// How a document is laid out: containers down to `expanded` levels get one
// member per line, deeper ones stay on the line of their parent.
struct JsonLayout {
    int expanded = INT_MAX;
    bool spaced = true;             // ", " and ": " inside a line
    bool inlineScalarLists = false; // a list of numbers or texts stays on one line at any level
};

std::string jsonText(const nlohmann::ordered_json& document, const JsonLayout& layout = {});

// Documents deeper than this are refused before anything reads them: ours
// are four levels deep, and a document of thousands of levels is an attack.
inline constexpr int kMaxJsonDepth = 64;

// The bytes of a file, or of standard input for "-"; false after saying why.
bool readInput(const std::string& path, std::string& bytes);
// The JSON document of a file or of standard input, member order kept; false
// after saying why.
bool readJsonInput(const std::string& path, nlohmann::ordered_json& document);
// The same for text already read from `path`.
bool parseJson(const std::string& path, const std::string& text, nlohmann::ordered_json& document);

// "ulv: não foi possível ler PATH: why", the system's reason appended.
void cannotRead(const std::string& path);
// "ulv: não foi possível gravar PATH: reason"; gives kProblem.
int cannotWrite(const std::string& path, const std::string& reason);
// One line per error naming the input, then that nothing was written; gives
// kProblem.
int nothingWritten(const std::string& input, const std::string& output, const std::vector<std::string>& errors);
void warn(const std::string& input, const std::vector<std::string>& warnings);

// A pack command: JSON SAIDA read from the invocation, the document read and
// handed to `decode` (which fills its errors and warnings), and when it holds
// no error, `write` to the output (false with the reason).
using Decode = std::function<bool(const nlohmann::ordered_json& document, std::vector<std::string>& errors,
                                  std::vector<std::string>& warnings)>;
using Write = std::function<bool(const std::string& output, std::string& reason)>;
int pack(const Invocation& call, const Decode& decode, const Write& write);

} // namespace ulv::cli
