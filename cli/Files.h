#pragma once
// The files a command reads and writes: an input file or standard input, an
// output through the safe save or to standard output or a device, and the
// messages about them.

#include "platform/UniqueFd.h"

#include <memory>
#include <string>
#include <string_view>

namespace ulv {
class SafeWriter;
}

namespace ulv::cli {

// The bytes of a file, or of standard input for "-"; false after saying why.
bool readInput(const std::string& path, std::string& bytes);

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

// Whether standard output is a terminal, where names and cells go escaped.
bool standardOutputIsTerminal();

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

    std::string path_;                      // a regular file's, for its messages
    std::unique_ptr<ulv::SafeWriter> file_; // a regular file
    ulv::UniqueFd fd_;                      // a device or pipe; neither: standard output
    int error_ = 0;
};

// The whole output at once; false with the reason.
bool writeOutput(const std::string& path, std::string_view bytes, std::string& reason);

// "ulv: não foi possível ler PATH: why", the system's reason appended.
void cannotRead(const std::string& path);
// "ulv: não foi possível gravar PATH: reason"; gives kProblem.
int cannotWrite(const std::string& path, const std::string& reason);

} // namespace ulv::cli
