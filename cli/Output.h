#pragma once
// What every command shares: its JSON printer, the reading of an input file
// or standard input, the messages about files, and the one way a pack
// command goes from a JSON document to a written file.

#include "cli/Command.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ulv {
class SafeWriter;
}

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

// A file a command reads by its path. "-" is standard input, copied to a
// temporary file (removed again) for the readers, which read files.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when standard input could not be read or copied.
    bool ready() const { return !path_.empty(); }
    // The file to hand to a reader.
    const std::string& path() const { return path_; }
    // A text about the file with the temporary file's name as "-" again.
    std::string shown(std::string text) const;

private:
    std::string path_, temporary_;
};

// Whether writing `path` goes to standard output or a device rather than
// through the safe save: "-", a path that is standard output (/dev/stdout),
// anything that exists and is neither a regular file nor a folder.
bool isStreamOutput(const std::string& path);

// Where a command writes a file: a stream output as it is (standard output
// through std::cout), a regular file through the safe save. Pieces are
// written in order, then commit() finishes.
class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False once anything has failed; later pieces are then ignored.
    bool write(std::string_view bytes);
    bool commit();
    // Why it failed, in Portuguese; empty while it has not.
    std::string lastError() const;

private:
    bool fail(int error);
    bool failStandardOutput();

    std::unique_ptr<ulv::SafeWriter> file_; // a regular file
    int fd_ = -1;                           // a device or pipe; neither: standard output
    int error_ = 0;
};

// The whole output at once; false with the reason.
bool writeOutput(const std::string& path, std::string_view bytes, std::string& reason);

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
