/*
 * Carries bytes between the commands and the outside: reads a file or standard input, checks and
 * parses JSON, prints it back and writes results to a regular file, a stream or standard output.
 * pack runs the steps in order and calls its writer only after the document was read and decoded.
 * OutputFile settles its destination in the constructor, and write and commit follow that choice,
 * so a result counts as written only once commit returns true. Messages go to standard error,
 * apart from any document on standard output.
 */
#include "cli/Output.h"

#include "platform/FileBytes.h"
#include "platform/HeldFolder.h"

#include "platform/LastError.h"
#include "platform/SafeSave.h"
#include "platform/SystemError.h"
#include "platform/TextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv::cli {

namespace {

using ordered_json = nlohmann::ordered_json;

std::string scalar(const ordered_json& value)
{
    // Indent -1 gives the compact form; bytes that are not UTF-8 become U+FFFD instead of throwing
    // halfway through the printing.
    return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::string oneLine(const ordered_json& value, bool spaced)
{
    // dump already writes the compact form, so just a spaced container is walked by hand:
    // {"a":[1,2]} becomes {"a": [1, 2]}.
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
    // A list is judged by its first member alone; front() needs a list that is not empty, hence
    // the test before it.
    bool scalarList = value.is_array() && !value.empty() && !value.front().is_object() && !value.front().is_array();
    // With expanded = 1 the document's own members get a line each, and a container among them,
    // met at level 1, goes inline. An empty container stays {} or [] at any level.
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
        // The iterator moves on inside this comparison, which is why the loop header has no step;
        // the last member gets no comma.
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
            // Skipping the byte after a backslash keeps an escaped quote from ending the string,
            // so that brackets in the rest of it stay uncounted: [{"a":"\"[["}] has depth 2.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            // A closer without an opener takes the depth below zero; the parser stops at such a
            // closer, before the brackets that follow it.
            --depth;
        }
    }
    return deepest;
}

std::string hexByte(unsigned char c)
{
    static const char* const kHex = "0123456789abcdef";
    // High four bits first: 0x1f gives "1f".
    return {kHex[c >> 4], kHex[c & 15]};
}

// A byte as a message shows it: printable as it is, others escaped.
std::string shownByte(unsigned char c)
{
    if (c == '\n')
        return "\\n";
    if (c == '\t')
        return "\\t";
    if (c == '\r')
        return "\\r";
    if (c < 0x20 || c == 0x7f)
        return "\\x" + hexByte(c);
    // Bytes from 0x80 up pass unchanged, so a UTF-8 character handed over byte by byte comes out
    // whole.
    return std::string(1, static_cast<char>(c));
}

// "linha L, coluna C" of the byte at `stop`, the column in characters.
std::string placeOf(const std::string& text, std::size_t stop)
{
    std::size_t line = 1, column = 1;
    // Counts the bytes before `stop`, not the one at it. Continuation bytes (10xxxxxx) add no
    // column: in "é1" the digit is byte 2 but column 2, as the two bytes of é count once.
    for (std::size_t i = 0; i < std::min(stop, text.size()); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "linha " + std::to_string(line) + ", coluna " + std::to_string(column);
}

// Where the reader stopped and why, in words: the reader's own message is
// English and counts bytes.
std::string syntaxError(const std::string& text, std::size_t byte, const std::string& what)
{
    // The reader counts bytes from 1; this turns its count into an index within 0..text.size().
    // For a text of 5 bytes, 3 gives 2, 6 or more gives 5 (the end), and 0 gives 0.
    const std::size_t stop = std::min(std::max<std::size_t>(byte, 1), text.size() + 1) - 1;
    struct Reason {
        const char* found;
        const char* said;
    };
    // The first phrase found wins, so narrow ones stand before the wide ones they share a message
    // with: "unexpected end of input" before "unexpected", "control character" before "invalid
    // string".
    static const Reason kReasons[] = {
        {"unexpected end of input", "o documento acaba antes de se fechar"},
        {"expected end of input", "há algo depois do fim do documento"},
        {"ill-formed UTF-8", "um byte que não é UTF-8"},
        {"control character", "um caractere de controle sem escape dentro de um texto"},
        {"surrogate", "um escape \\u inválido"},
        {"\\u", "um escape \\u inválido"},
        {"invalid string", "um texto inválido"},
        {"invalid number", "um número inválido"},
        {"exponent", "um número inválido"},
        {"invalid literal", "um valor inválido"},
        {"unexpected", "um símbolo inesperado"},
    };
    std::string said = "erro de sintaxe";
    for (const auto& r : kReasons) {
        if (what.find(r.found) != std::string::npos) {
            said = r.said;
            break;
        }
    }
    // The reader names what it read last; it is the document's own text.
    const std::string mark = "last read: '";
    const std::size_t from = what.find(mark);
    const std::size_t to = what.rfind('\'');
    std::string near;
    // Without the mark, or with nothing between the quotes, `near` stays empty and the message
    // ends without "perto de".
    if (from != std::string::npos && to > from + mark.size()) {
        const std::string read = what.substr(from + mark.size(), to - from - mark.size());
        // The reader writes a control character as <U+000A>; a byte that is
        // not UTF-8 comes as it is.
        const bool utf8 = what.find("ill-formed UTF-8") == std::string::npos;
        for (std::size_t i = 0; i < read.size(); ++i) {
            const auto c = static_cast<unsigned char>(read[i]);
            unsigned code = 0;
            // <U+000A> is 8 characters: the two digits read are at i + 5 and i + 6, the '>' at i +
            // 7. Adding 7 and the loop's own step passes all of it.
            if (read.compare(i, 5, "<U+00") == 0 && i + 8 <= read.size() && read[i + 7] == '>' &&
                std::sscanf(read.c_str() + i + 5, "%2x", &code) == 1) {
                near += shownByte(static_cast<unsigned char>(code));
                i += 7;
            } else {
                near += c >= 0x80 && !utf8 ? "\\x" + hexByte(c) : shownByte(c);
            }
        }
        // A token shown in 50 bytes is cut to "..." and its last 37, 40 in all; the end is kept
        // because the reader stopped there.
        if (near.size() > 40)
            near = "..." + near.substr(near.size() - 37);
    }
    return placeOf(text, stop) + ": " + said + (near.empty() ? "" : " perto de '" + near + "'");
}

// A number beyond what a double holds: the reader names it, not where it is.
std::string overflowError(const std::string& text, const std::string& what)
{
    const std::string mark = "parsing '";
    const std::size_t from = what.find(mark);
    const std::size_t to = what.rfind('\'');
    if (from == std::string::npos || to <= from + mark.size())
        return "um número grande demais";
    // From a message ending in parsing '1e999' this takes 1e999.
    const std::string number = what.substr(from + mark.size(), to - from - mark.size());
    const std::size_t at = text.find(number);
    return (at == std::string::npos ? "" : placeOf(text, at) + ": ") + "um número grande demais: " + number;
}

// Whether `path` is standard output under another name (/dev/stdout): a
// name that is no regular file itself and leads to what standard output is.
// A regular file's own name always goes through the safe save. Nothing is
// opened by the name: what is written goes to the descriptor already held.
bool namesStandardOutput(const std::string& path)
{
    // lstat looks at the name itself and stat at what it leads to; equal device and inode numbers
    // mean one and the same file. With output redirected to a regular file, /dev/stdout still
    // matches, being a link itself.
    struct stat name {}, target {}, out {};
    return ::lstat(path.c_str(), &name) == 0 && !S_ISREG(name.st_mode) && ::stat(path.c_str(), &target) == 0 &&
           ::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == target.st_dev && out.st_ino == target.st_ino;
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
        // Reads from the stream's buffer, so that spaces and line breaks arrive unchanged; the
        // empty braces are the end iterator.
        bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
        return !std::cin.bad();
    }
    return ulv::readBinaryFile(path, bytes);
}

// Gives the input a path that can be opened: a named file keeps its own, and standard input is
// copied to a temporary file. path_ is set only once that copy was written in full, so it stays
// empty after a failure.
InputFile::InputFile(const std::string& path)
{
    if (path != "-") {
        path_ = path;
        return;
    }
    std::string bytes;
    if (!readInput(path, bytes))
        return;
    std::error_code ec;
    std::string name = (std::filesystem::temp_directory_path(ec) / "ulv-entrada-XXXXXX").string();
    // mkstemp replaces the six X in place, so `name` holds the real name only after this call.
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return;
    // Noted before the write, so that the destructor removes the file even when the write fails.
    temporary_ = name;
    const bool written = ulv::writeAll(fd, bytes) == 0;
    ::close(fd);
    if (written)
        path_ = temporary_;
}

InputFile::~InputFile()
{
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

// Puts "-" back wherever a text names the temporary file, so that messages show the input as the
// user gave it.
std::string InputFile::shown(std::string text) const
{
    if (temporary_.empty())
        return text;
    // The search goes on one byte further, just past the "-" put in.
    for (std::size_t at = text.find(temporary_); at != std::string::npos; at = text.find(temporary_, at + 1))
        text.replace(at, temporary_.size(), 1, '-');
    return text;
}

bool isStreamOutput(const std::string& path)
{
    if (path == "-" || namesStandardOutput(path))
        return true;
    // A first look by the name only: OutputFile opens it through no link of
    // another user and checks what it opened.
    struct stat target {};
    // A name that does not exist yet makes stat fail and counts as no stream, so a new file takes
    // the regular path.
    return ::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode);
}

// Leaves one of these states: neither file_ nor fd_ set for standard output, fd_ for a stream this
// object owns, file_ for a regular file, or error_ after a failed open. The last looks like
// standard output too, which is why write and commit test error_ first.
OutputFile::OutputFile(const std::string& path)
{
    if (path == "-" || namesStandardOutput(path))
        return;
    if (isStreamOutput(path)) {
        // A device or pipe is opened through no link of another user, and
        // written as a stream only while what was opened is still no regular
        // file: a name swapped for a file meanwhile goes through the safe save.
        int fd = -1;
        // Without O_CREAT or O_TRUNC, a regular file found under the name is closed again with its
        // contents untouched. O_NOCTTY keeps a terminal from becoming the controlling one.
        if (const int error = ulv::openFollowingOwnLinks(AT_FDCWD, path, O_WRONLY | O_NOCTTY, fd)) {
            fail(error);
            return;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && !S_ISREG(opened.st_mode) && !S_ISDIR(opened.st_mode)) {
            fd_ = fd;
            return;
        }
        ::close(fd);
    }
    file_ = std::make_unique<ulv::SafeWriter>(path);
}

OutputFile::~OutputFile()
{
    // Reached with an open descriptor when commit did not close it. The result of this close is
    // lost, so a caller has to commit to learn of a late error.
    if (fd_ >= 0)
        ::close(fd_);
}

// Keeps the first error, as later ones tend to follow from it. Zero becomes EIO, since 0 in error_
// means no failure. Returning false lets callers write "ok || fail(errno)".
bool OutputFile::fail(int error)
{
    if (error_ == 0)
        error_ = error == 0 ? EIO : error;
    return false;
}

bool OutputFile::write(std::string_view bytes)
{
    if (error_ != 0)
        return false;
    if (file_)
        return file_->write(bytes);
    if (fd_ < 0) {
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return std::cout.good() || fail(errno);
    }
    const int error = ulv::writeAll(fd_, bytes);
    return error == 0 || fail(error);
}

bool OutputFile::commit()
{
    if (error_ != 0)
        return false;
    if (file_)
        return file_->commit();
    if (fd_ < 0) {
        // Cleared so that a flush that fails without setting errno is reported as EIO and not as
        // some older error.
        errno = 0;
        return std::cout.flush().good() || fail(errno);
    }
    const int fd = fd_;
    // Forgotten before the close, even one that fails: the destructor would otherwise close the
    // number again, when it may already belong to another file.
    fd_ = -1;
    return ::close(fd) == 0 || fail(errno);
}

std::string OutputFile::lastError() const
{
    // SafeWriter keeps its own reason; error_ covers the stream and standard output.
    if (file_)
        return file_->lastError();
    return error_ == 0 ? std::string() : ulv::reasonText(error_);
}

bool writeOutput(const std::string& path, std::string_view bytes, std::string& reason)
{
    if (!isStreamOutput(path)) {
        const bool written = ulv::replaceFile(path, bytes);
        // Filled after a success too, so the return value alone tells whether the file was
        // written.
        reason = ulv::lastSystemError();
        return written;
    }
    OutputFile file(path);
    if (file.write(bytes) && file.commit())
        return true;
    reason = file.lastError();
    return false;
}

void cannotRead(const std::string& path)
{
    // Standard input has no path to look a reason up by, so the general input/output error is
    // named.
    const std::string why = path == "-" ? ulv::reasonText(EIO) : ulv::readError(path);
    std::cerr << "ulv: não foi possível ler " << path << (why.empty() ? "" : ": " + why) << "\n";
}

int cannotWrite(const std::string& path, const std::string& reason)
{
    std::cerr << "ulv: não foi possível gravar " << path << ": " << reason << "\n";
    // Returned so that a command can report and end in one statement, as pack does.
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
    // Must come before the parse. 64 levels pass, 65 are refused.
    if (nestingDepth(text) > kMaxJsonDepth) {
        std::cerr << "ulv: " << path << ": o JSON tem mais de " << kMaxJsonDepth
                  << " níveis de listas e objetos aninhados; nenhum documento do ulv passa de 4\n";
        return false;
    }
    try {
        // A parse that throws does so before the assignment, so `document` keeps what it held.
        document = ordered_json::parse(text);
    } catch (const ordered_json::parse_error& e) {
        std::cerr << "ulv: " << path << " não é um JSON válido: " << syntaxError(text, e.byte, e.what()) << "\n";
        // A number such as 1e999 is well formed but too large for a double; the library reports it
        // by this other exception, which carries no byte position.
        return false;
    } catch (const ordered_json::out_of_range& e) {
        std::cerr << "ulv: " << path << " não é um JSON válido: " << overflowError(text, e.what()) << "\n";
        return false;
    }
    return true;
}

// Lists every error under the input's name, then says that the output was left alone; pack calls
// it before any write.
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

// Needs at least two arguments, input then output, as neither index is checked here.
int pack(const Invocation& call, const Decode& decode, const Write& write)
{
    const std::string& input = call.args[0];
    const std::string& output = call.args[1];
    ordered_json document;
    if (!readJsonInput(input, document))
        return kProblem;
    std::vector<std::string> errors, warnings;
    // Errors end the command before `write` is called; warnings are printed only when decoding
    // succeeded, and do not change the exit code.
    if (!decode(document, errors, warnings))
        return nothingWritten(input, output, errors);
    warn(input, warnings);
    std::string reason;
    if (!write(output, reason))
        return cannotWrite(output, reason);
    return kOk;
}

} // namespace ulv::cli
