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
#include "platform/TextFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv::cli {

namespace {

// Whether `path` is standard output under another name (/dev/stdout): a
// name that is no regular file itself and leads to what standard output is.
// A regular file's own name always goes through the safe save. Nothing is
// opened by the name: what is written goes to the descriptor already held.
bool namesStandardOutput(const std::string& path)
{
    struct stat name = {}, target = {}, out = {};
    return ::lstat(path.c_str(), &name) == 0 && !S_ISREG(name.st_mode) && ::stat(path.c_str(), &target) == 0 &&
           ::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == target.st_dev && out.st_ino == target.st_ino;
}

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
    std::error_code ec;
    std::string name = (std::filesystem::temp_directory_path(ec) / "ulv-entrada-XXXXXX").string();
    ulv::UniqueFd fd(::mkstemp(name.data()));
    if (!fd.ok())
        return;
    temporary_ = name;
    const bool written = ulv::writeAll(fd.get(), bytes) == 0;
    fd.reset();
    if (written)
        path_ = temporary_;
}

InputFile::~InputFile()
{
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

std::string InputFile::shown(std::string text) const
{
    if (temporary_.empty())
        return text;
    for (std::size_t at = text.find(temporary_); at != std::string::npos; at = text.find(temporary_, at + 1))
        text.replace(at, temporary_.size(), 1, '-');
    return text;
}

bool standardOutputIsTerminal()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

bool isStreamOutput(const std::string& path)
{
    if (path == "-" || namesStandardOutput(path))
        return true;
    // A first look by the name only: OutputFile opens it through no link of
    // another user and checks what it opened.
    struct stat target {};
    return ::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode);
}

OutputFile::OutputFile(const std::string& path)
{
    if (path == "-" || namesStandardOutput(path))
        return;
    if (isStreamOutput(path)) {
        // A device or pipe is opened through no link of another user (see
        // openStreamOutput); a name swapped for a regular file meanwhile goes
        // through the safe save.
        int fd = -1;
        const int error = ulv::openStreamOutput(path, fd);
        fd_.reset(fd);
        if (error != ulv::kRegularNow) {
            if (error)
                fail(error);
            return;
        }
    }
    path_ = path;
    file_ = std::make_unique<ulv::SafeWriter>(path);
}

OutputFile::~OutputFile() = default;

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
        if (file_->unconfirmed())
            warnUnconfirmed(path_, file_->lastError());
        return true;
    }
    if (!fd_.ok())
        return std::cout.flush().good() || failStandardOutput();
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
