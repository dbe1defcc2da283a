// One file saved safely: SafeWriter and replaceFile.

#include "platform/posix/SafeSaveDetail.h"
#include "platform/LastError.h"
#include "platform/SaveHooks.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <new>

namespace ulv {

using namespace detail;

struct SafeWriter::State {
    Folders folders;
    Pending file;
    std::string inPlaceBytes; // held until commit
    bool wrote = false;
    bool done = false;
    int unconfirmed = 0; // why the disk did not confirm the file put in place

    // Once the file has its name: closes it and flushes its folder, so that
    // the name is on disk too.
    int closeInFolder()
    {
        const int e = file.closeFile();
        return e ? e : flushFolder(*file.folder);
    }
};

SafeWriter::SafeWriter(const std::string& path, FileKind kind, const SaveOptions& options)
    : path_(path), kind_(kind), state_(std::make_unique<State>())
{
    if (int e = prepare(state_->file, path, kind, state_->folders, options))
        fail(e);
}

SafeWriter::~SafeWriter() = default;

bool SafeWriter::fail(int error)
{
    // The first error is the one kept and reported. It is worked out from the pending file before
    // drop() lets go of that file.
    if (!error_)
        error_ = withNoInodes(error, state_->file);
    state_->file.drop();
    // Success sets this flag too; only error_ tells the two ends apart.
    state_->done = true;
    return false;
}

std::string SafeWriter::lastError() const
{
    return error_ ? reasonText(error_) : unconfirmedText(state_->unconfirmed);
}

int SafeWriter::unconfirmed() const
{
    return error_ ? 0 : state_->unconfirmed;
}

bool SafeWriter::write(std::string_view bytes)
{
    State& s = *state_;
    if (s.done)
        return false;
    if (s.file.inPlace()) {
        try {
            s.inPlaceBytes.append(bytes);
        } catch (const std::bad_alloc&) {
            return fail(ENOMEM);
        }
        return true;
    }
    if (!s.wrote)
        step("write");
    s.wrote = true;
    if (int e = writeLimited(s.file.fd.get(), bytes, s.file.written))
        return fail(e);
    return true;
}

bool SafeWriter::commit()
{
    State& s = *state_;
    if (s.done)
        return false;
    int e = 0;
    if (s.file.inPlace()) {
        e = s.file.writeInPlace(s.inPlaceBytes, true);
    } else {
        e = flushFile(s.file.fd.get());
        if (!e)
            e = s.file.install(kind_);
        // Taken from the file itself now that it has its name: another
        // writer's file put there just after is not taken for this one.
        // From here on the file holds the new bytes whatever fails: a failed
        // flush is told as what it is, never as a save that did not happen.
        if (!e) {
            s.file.identity = fileIdentity(s.file.fd.get());
            s.unconfirmed = s.closeInFolder();
        }
    }
    if (e)
        return fail(e);
    s.done = true;
    return true;
}

bool SafeWriter::commitNew(const std::function<std::string(long long)>& nameOf, long long first, int tries)
{
    State& s = *state_;
    if (s.done)
        return false;
    if (kind_ != FileKind::newFile)
        return fail(EINVAL);
    if (int e = flushFile(s.file.fd.get()))
        return fail(e);
    for (int i = 0; i < tries; ++i) {
        std::string candidate = nameOf(first + i);
        if (folderOf(candidate) != folderOf(path_))
            return fail(EXDEV);
        int e = s.file.putInPlace(detail::nameOf(candidate), false);
        if (e == EEXIST)
            continue;
        if (!e) {
            path_ = std::move(candidate);
            s.file.identity = fileIdentity(s.file.fd.get());
            s.unconfirmed = s.closeInFolder();
        }
        if (e)
            return fail(e);
        s.done = true;
        return true;
    }
    return fail(EEXIST);
}

FileIdentity SafeWriter::identity() const
{
    return state_->done && !error_ ? state_->file.identity : FileIdentity{};
}

std::string unconfirmedText(int error)
{
    return error ? reasonText(kUnconfirmed) + ": " + reasonText(error) : std::string();
}

bool replaceFile(const std::string& path, std::string_view bytes)
{
    SafeWriter file(path);
    const bool ok = file.write(bytes) && file.commit();
    setLastError(file.lastError());
    return ok;
}

} // namespace ulv
