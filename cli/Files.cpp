/*
 * Carries bytes between commands and files, standard streams or devices. OutputFile chooses its
 * route once, in the constructor: a SafeWriter for a regular file, a descriptor for a device or
 * pipe, and std::cout when it holds neither. write() and commit() then follow that choice, and
 * output counts as finished only after commit() succeeds. Failures outside the SafeWriter are kept
 * in error_, which blocks later writes. InputFile gives standard input a path by copying it to a
 * temporary file that lives as long as the object.
 */
#include "cli/Files.h"

#include "cli/Command.h"
#include "cli/StandardOutput.h"

#include "platform/ControlText.h"
#include "platform/FileBytes.h"
#include "platform/OwnLinks.h"
#include "platform/LastError.h"
#include "platform/StreamOutput.h"
#include "platform/SafeSave.h"
#include "platform/SystemError.h"
#include "platform/Terminal.h"
#include "platform/TextFile.h"

#include <cerrno>
#include <iostream>
#include <iterator>

namespace ulv::cli {

namespace {

// A file in place whose flush failed is written: the command goes on, and
// says it.
void warnUnconfirmed(const std::string& path, const std::string& reason)
{
    std::cerr << "ulv: aviso: " << ulv::escapeControlText(path) << ": " << reason << "\n";
}

} // namespace

bool readInput(const std::string& path, std::string& bytes)
{
    if (path == "-") {
        // Reads through the stream buffer, so white space and zero bytes arrive unchanged.
        bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
        return !std::cin.bad();
    }
    return ulv::readBinaryFile(path, bytes);
}

InputFile::InputFile(const std::string& path)
{
    if (path != "-") {
        path_ = path;
        return;
    }
    std::string bytes;
    if (!readInput(path, bytes))
        return;
    // An empty name from writeTemporaryFile leaves path_ empty too, which is what ready() tests.
    temporary_ = ulv::writeTemporaryFile("ulv-entrada-", bytes);
    path_ = temporary_;
}

InputFile::~InputFile()
{
    // temporary_ is set only for standard input, so a file the user named is never removed.
    if (!temporary_.empty())
        ulv::removeTemporaryFile(temporary_);
}

std::string InputFile::shown(std::string text) const
{
    // Needed before the loop: an empty search text would match at every position.
    if (temporary_.empty())
        return text;
    // The search resumes one past the match, just after the '-' put there. With the temporary file
    // /tmp/x, "/tmp/x: erro" becomes "-: erro".
    for (std::size_t at = text.find(temporary_); at != std::string::npos; at = text.find(temporary_, at + 1))
        text.replace(at, temporary_.size(), 1, '-');
    return text;
}

bool standardOutputIsTerminal()
{
    return ulv::standardOutputIsTerminal();
}

bool isStreamOutput(const std::string& path)
{
    // A first look by the name only: OutputFile opens it through no link of
    // another user and checks what it opened.
    return path == "-" || ulv::namesStandardOutput(path) || ulv::namesSpecialFile(path);
}

OutputFile::OutputFile(const std::string& path)
{
    // Leaves file_ and fd_ unset, the state that write() and commit() take as std::cout.
    if (path == "-" || ulv::namesStandardOutput(path))
        return;
    if (isStreamOutput(path)) {
        // A device or pipe is opened through no link of another user (see
        // openStreamOutput); a name swapped for a regular file meanwhile goes
        // through the safe save.
        int fd = -1;
        const int error = ulv::openStreamOutput(path, fd);
        fd_.reset(fd);
        // Zero means fd_ holds the opened output; another error is stored, so the first write()
        // returns false. Only kRegularNow goes on to the SafeWriter below.
        if (error != ulv::kRegularNow) {
            if (error)
                fail(error);
            return;
        }
    }
    path_ = path;
    file_ = std::make_unique<ulv::SafeWriter>(path);
}

// Defined here because the header only declares SafeWriter, and destroying the unique_ptr needs
// the complete type.
OutputFile::~OutputFile() = default;

// Keeps the first error, as later ones may just follow from it. An error of 0 is stored as EIO so
// that error_ cannot look like success. Returns false so callers can end a condition with it.
bool OutputFile::fail(int error)
{
    if (error_ == 0)
        error_ = error == 0 ? EIO : error;
    return false;
}

bool OutputFile::failStandardOutput()
{
    // The command says this failure itself, naming its output.
    StandardOutput* out = standardOutput();
    if (!out)
        return fail(EIO);
    out->markReported();
    return fail(out->error());
}

bool OutputFile::write(std::string_view bytes)
{
    if (error_ != 0)
        return false;
    // The SafeWriter keeps its own error, which is why lastError() asks it before looking at
    // error_.
    if (file_)
        return file_->write(bytes);
    if (!fd_.ok()) {
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return std::cout.good() || failStandardOutput();
    }
    const int error = ulv::writeAll(fd_.get(), bytes);
    return error == 0 || fail(error);
}

bool OutputFile::commit()
{
    if (error_ != 0)
        return false;
    if (file_) {
        if (!file_->commit())
            return false;
        // Unconfirmed still counts as success: the user gets a warning and the caller gets true.
        if (file_->unconfirmed())
            warnUnconfirmed(path_, file_->lastError());
        return true;
    }
    // std::cout may still hold bytes, so a failure to write them can show up only at this flush.
    if (!fd_.ok())
        return std::cout.flush().good() || failStandardOutput();
    // Closing can report a write error too, so its result decides the outcome.
    const int error = fd_.close();
    return error == 0 || fail(error);
}

std::string OutputFile::lastError() const
{
    if (file_)
        return file_->lastError();
    return error_ == 0 ? std::string() : ulv::reasonText(error_);
}

bool writeOutput(const std::string& path, std::string_view bytes, std::string& reason)
{
    if (!isStreamOutput(path)) {
        const bool written = ulv::replaceFile(path, bytes);
        // Read on success as well: a written file with a reason left is the unconfirmed case.
        // reason then stays filled, so callers must go by the return value and not by whether it
        // is empty.
        reason = ulv::lastSystemError();
        if (written && !reason.empty())
            warnUnconfirmed(path, reason);
        return written;
    }
    OutputFile file(path);
    if (file.write(bytes) && file.commit())
        return true;
    reason = file.lastError();
    return false;
}

// Standard input has no path to ask about, so "-" gets the general input/output reason.
void cannotRead(const std::string& path)
{
    const std::string why = path == "-" ? ulv::reasonText(EIO) : ulv::readError(path);
    std::cerr << "ulv: não foi possível ler " << ulv::escapeControlText(path) << (why.empty() ? "" : ": " + why)
              << "\n";
}

int cannotWrite(const std::string& path, const std::string& reason)
{
    std::cerr << "ulv: não foi possível gravar " << ulv::escapeControlText(path) << ": " << reason << "\n";
    return kProblem;
}

} // namespace ulv::cli
