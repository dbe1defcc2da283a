// Many data files saved together and made durable with about one flush:
// SafeBatch, with the juggling of the open-file limit that holding their
// unnamed temporary files open needs.

#include "platform/posix/SafeSaveDetail.h"
#include "platform/SaveHooks.h"
#include "platform/OldCopy.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <future>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace ulv {

using namespace detail;

namespace {

// Flushes the file system that holds `fd`. On a real disk that can take
// seconds: with a progress to tell, the flush runs on a thread of its own and
// the progress hears from this one meanwhile.
int flushFileSystem(int fd, const Progress& progress)
{
    const auto flush = [fd] { return ::syncfs(fd) != 0 ? errno : 0; };
    if (!progress)
        return flush();
    std::future<int> flushing;
    try {
        flushing = std::async(std::launch::async, flush);
    } catch (const std::system_error&) {
        return flush(); // no thread to be had: the caller waits
    }
    while (flushing.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        progress(0, 0);
    return flushing.get();
}

} // namespace

// The files of a batch are flushed together in chunks: the unnamed temporary
// files stay open until their chunk is flushed, so a chunk holds as many as
// the process may have open (the limit is raised for the batch where it can
// be). Usually the whole batch is one chunk.
struct SafeBatch::State {
    Folders folders;
    std::vector<std::unique_ptr<Pending>> files;
    Progress progress;
    std::size_t placed = 0;     // files of earlier chunks, and of this one so far, done with
    std::size_t chunkStart = 0; // the first file of the chunk being written
    std::size_t held = 0;       // temporary files of the chunk held open
    std::size_t room = 0;       // how many it may hold
    bool roomKnown = false;
    rlimit savedLimit{};
    bool raised = false;

    ~State()
    {
        files.clear();
        if (raised)
            ::setrlimit(RLIMIT_NOFILE, &savedLimit);
    }

    // Room for one more open temporary file: counted the first time, then
    // got by raising the limit or by flushing the chunk.
    void makeRoom()
    {
        if (!roomKnown) {
            roomKnown = true;
            room = descriptorsLeft();
        }
        if (held < room)
            return;
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            const rlimit before = limit;
            limit.rlim_cur = std::min(limit.rlim_max, limit.rlim_cur * 2);
            if (::setrlimit(RLIMIT_NOFILE, &limit) == 0) {
                if (!raised)
                    savedLimit = before;
                raised = true;
                room += limit.rlim_cur - before.rlim_cur;
                return;
            }
        }
        flushChunk();
    }

    // The descriptors this process may still open, less a reserve for the
    // rest of the program.
    static std::size_t descriptorsLeft()
    {
        constexpr std::size_t kReserve = 64;
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 0;
        std::size_t open = 0;
        if (DIR* dir = ::opendir("/proc/self/fd")) {
            while (::readdir(dir))
                ++open;
            ::closedir(dir);
        } else {
            open = static_cast<std::size_t>(limit.rlim_cur) / 2;
        }
        const std::size_t used = open + kReserve;
        return limit.rlim_cur > used ? static_cast<std::size_t>(limit.rlim_cur) - used : 0;
    }

    int write(Pending& file, std::string_view bytes)
    {
        if (file.inPlace()) {
            // Flushed with the chunk where its folder can be flushed.
            const bool withChunk = file.folder && file.folder->flushable;
            return file.writeInPlace(bytes, !withChunk);
        }
        step("write");
        int e = writeLimited(file.fd.get(), bytes, file.written);
        // A named file is closed now and renamed later; a folder that cannot
        // be flushed cannot be flushed with the chunk either.
        if (!e && !file.folder->flushable)
            e = flushFile(file.fd.get());
        if (!e && !file.tempName.empty())
            e = file.closeNamed();
        return e;
    }

    // One flush for every file system the chunk wrote to puts its files'
    // bytes on disk; then each file goes in place.
    void flushChunk()
    {
        ProgressCounter counter(progress, files.size());
        counter.at(placed);
        const Progress waiting = [&counter](std::size_t, std::size_t) { counter.report(); };
        std::map<dev_t, int> flushed;
        for (std::size_t i = chunkStart; i < files.size(); ++i) {
            const Pending& file = *files[i];
            if (file.error || !file.folder || !file.folder->flushable)
                continue;
            auto [result, first] = flushed.try_emplace(file.folder->device, 0);
            if (first) {
                step("flush file system");
                result->second = flushFileSystem(file.folder->fd.get(), progress ? waiting : Progress());
            }
        }
        for (std::size_t i = chunkStart; i < files.size(); ++i) {
            counter.at(++placed);
            Pending& file = *files[i];
            if (file.error)
                continue;
            int e = file.folder && file.folder->flushable ? flushed[file.folder->device] : 0;
            if (!e && !file.oldCopy.empty()) {
                dropOldCopy(file.folder->fd.get(), file.oldCopy); // its in-place bytes are on disk now
                file.oldCopy.clear();
            }
            // A named temporary file closed since its write is known by its
            // handle again before it takes its name.
            if (!e && !file.inPlace() && !file.fd.ok())
                e = file.reopen();
            if (!e && !file.inPlace())
                e = file.install(FileKind::data);
            // Taken from the file itself now that it has its name, never from
            // the name: another user's file renamed there just after is not
            // taken for this one.
            if (!e && !file.inPlace())
                file.identity = fileIdentity(file.fd.get());
            // In place now: a failure from here on leaves the new bytes there.
            if (!e && file.fd.ok())
                file.unconfirmed = file.closeFile();
            file.error = withNoInodes(e, file);
            file.saved = !e;
            if (e)
                file.drop();
        }
        counter.report();
        chunkStart = files.size();
        held = 0;
    }
};

SafeBatch::SafeBatch(Progress progress) : state_(std::make_unique<State>())
{
    state_->progress = std::move(progress);
    if (state_->progress)
        state_->folders.waiting = [state = state_.get()](std::size_t, std::size_t) {
            state->progress(state->placed, state->files.size());
        };
}

SafeBatch::~SafeBatch() = default;

bool SafeBatch::add(const std::string& path, std::string_view bytes, const SaveOptions& options)
{
    State& s = *state_;
    s.makeRoom();
    auto& file = *s.files.emplace_back(std::make_unique<Pending>());
    file.error = prepare(file, path, FileKind::data, s.folders, options);
    // Another part of the process took descriptors the chunk counted on:
    // the files it holds go in place, which closes them, and this one is
    // prepared again in a chunk of its own.
    if ((file.error == EMFILE || file.error == ENFILE) && s.held > 0) {
        file.drop();
        s.files.pop_back();
        s.flushChunk();
        return add(path, bytes, options);
    }
    if (!file.error)
        file.error = s.write(file, bytes);
    file.error = withNoInodes(file.error, file);
    // The batch holds the file's folder from here on: the file's own
    // handles go, so that a batch of many files holds no more than it must.
    file.target.release();
    if (file.error)
        file.drop();
    else if (file.heldOpen())
        ++s.held;
    return file.error == 0;
}

bool SafeBatch::commit()
{
    State& s = *state_;
    s.flushChunk();
    // One flush per folder makes the renames durable.
    std::map<Folder*, int> folderErrors;
    for (const auto& file : s.files)
        if (file->saved && !file->inPlace())
            folderErrors.try_emplace(file->folder.get(), 0);
    for (auto& [folder, error] : folderErrors)
        error = flushFolder(*folder);
    // A folder whose flush failed holds the new files all the same: they
    // are saved, with the disk's failure to confirm them.
    bool ok = true;
    for (auto& file : s.files) {
        if (file->saved && !file->inPlace() && !file->unconfirmed)
            file->unconfirmed = folderErrors[file->folder.get()];
        ok = ok && file->saved;
    }
    return ok;
}

std::size_t SafeBatch::size() const
{
    return state_->files.size();
}

bool SafeBatch::saved(std::size_t index) const
{
    return state_->files.at(index)->saved;
}

FileIdentity SafeBatch::identity(std::size_t index) const
{
    const Pending& file = *state_->files.at(index);
    return file.saved ? file.identity : FileIdentity{};
}

int SafeBatch::unconfirmed(std::size_t index) const
{
    const Pending& file = *state_->files.at(index);
    return file.saved ? file.unconfirmed : 0;
}

std::string SafeBatch::lastErrorOf(std::size_t index) const
{
    const Pending& file = *state_->files.at(index);
    return file.error ? reasonText(file.error) : unconfirmedText(unconfirmed(index));
}

int SafeBatch::errorNumberOf(std::size_t index) const
{
    return state_->files.at(index)->error;
}

} // namespace ulv
