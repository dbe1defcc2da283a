/*
 * Lists, reads and writes creature files relative to one held folder handle, so open has to
 * succeed before the rest is of use. Listing leaves out the save leftovers, and readAll then tells
 * creatures from other files by size alone. writeAllOrNone sends its files through one batch; if
 * any fails, putBack rereads the files and undoes those that hold the batch's bytes. An empty
 * `before` marks a file the batch creates, in the failure reports as in the undoing.
 */
#include "creatures/CreatureFolder.h"

#include "platform/FileBytes.h"
#include "platform/FolderFiles.h"
#include "platform/OldCopy.h"
#include "platform/SafeSave.h"
#include "platform/SystemError.h"

namespace ulv {

bool CreatureFolder::open(const std::string& path)
{
    held_.close();
    // A lock taken through the working folder's handle lasts as long as it.
    if (path != path_)
        working_.close();
    // Set before the attempt, so after a failed open path() names the folder that was tried, while
    // nameMax_ keeps its earlier value.
    path_ = path;
    if (held_.fd(path) < 0)
        return false;
    nameMax_ = longestNameIn(held_.fd());
    return true;
}

void CreatureFolder::close()
{
    held_.close();
    working_.close();
    path_.clear();
}

std::string CreatureFolder::whyNotRead() const
{
    return errorNumber() ? lastError() : folderReadError(path_);
}

bool CreatureFolder::list(CreatureListing& listing, const Progress& progress) const
{
    std::vector<FolderEntry> entries;
    // A failed listing still passes on whatever entries were gathered, so callers must go by the
    // result and not by an empty listing.
    const bool listed = fd() >= 0 && listFolder(fd(), entries, progress);
    listing.entries.clear();
    listing.oldCopies.clear();
    listing.listed = entries.size();
    for (auto& entry : entries) {
        if (isTempFileName(entry.name))
            continue;
        if (isOldCopyName(entry.name))
            listing.oldCopies.push_back(std::move(entry.name));
        else
            listing.entries.push_back(std::move(entry));
    }
    return listed;
}

// One call each to open, look at and read the file: a table of twenty
// thousand files pays for every system call.
int CreatureFolder::read(const std::string& name, std::string& image, FileIdentity* version) const
{
    // The size given here limits the read: a file of 5000 bytes comes back as 757, enough to show
    // that it is no creature.
    image.resize(kMobFileSize + 1);
    return readFileInFolder(fd(), name, image, version);
}

bool CreatureFolder::readCreature(const std::string& name, std::string& image) const
{
    return read(name, image) == 0 && image.size() == kMobFileSize;
}

std::optional<FileIdentity> CreatureFolder::readRecord(const std::string& name, Mob& record) const
{
    // The bytes go to a local record first, so a failed read cannot leave the caller's record half
    // overwritten.
    Mob image;
    const std::optional<FileIdentity> identity = readExactFileAt(fd(), name, &image, kMobFileSize);
    if (identity)
        record = image;
    return identity;
}

bool CreatureFolder::readAll(const CreatureTaker& creature, const OtherTaker& other) const
{
    CreatureListing listing;
    if (!list(listing))
        return false;
    std::string image;
    for (const FolderEntry& entry : listing.entries) {
        // One file that cannot be read is passed over and does not make the whole pass fail.
        if (!entry.regularFile || read(entry.name, image) != 0)
            continue;
        if (image.size() == kMobFileSize) {
            creature(entry.name, image);
        } else if (other) {
            // The image stops at one byte over a creature's size, so the real size has to be asked
            // for. A file gone since the read gives a negative size and is skipped.
            const long long size = readableFileSizeAt(fd(), entry.name);
            if (size >= 0)
                other(entry.name, size);
        }
    }
    return true;
}

AllOrNoneResult CreatureFolder::writeAllOrNone(const std::vector<CreatureWrite>& files) const
{
    AllOrNoneResult result;
    if (files.empty())
        return result;
    // Counts the files the batch accepted; after a refusal it is also the index of the refused
    // file.
    std::size_t added = 0;
    {
        // The batch's lifetime ends with this block, before putBack works on the same files.
        SafeBatch batch;
        for (; added < files.size(); ++added) {
            const CreatureWrite& f = files[added];
            if (!batch.add(f.file, f.after, {fd(), &f.version})) {
                result.failed.push_back(
                    {f.file, f.before.empty(), batch.lastErrorOf(added), batch.errorNumberOf(added) == kChangedOnDisk});
                break;
            }
        }
        // If commit reports false though every file was saved, `failed` stays empty: the result is
        // still ok() and the files are looked at for `unconfirmed` below.
        if (result.failed.empty() && !batch.commit())
            for (std::size_t i = 0; i < batch.size(); ++i)
                if (!batch.saved(i))
                    result.failed.push_back({files[i].file, files[i].before.empty(), batch.lastErrorOf(i),
                                             batch.errorNumberOf(i) == kChangedOnDisk});
        if (result.failed.empty())
            for (std::size_t i = 0; i < batch.size(); ++i)
                if (batch.unconfirmed(i))
                    result.unconfirmed.push_back({files[i].file, files[i].before.empty(), batch.lastErrorOf(i)});
    }
    if (!result.failed.empty())
        result.notPutBack = putBack(files, added + 1);
    return result;
}

// Puts back the first `count` files of a batch that did not go through
// whole: a file written in place, or put in place before another failed,
// gets its old bytes again; a file created is removed. Only a file that
// still holds what the batch wrote is touched.
std::vector<CreatureWriteFailure> CreatureFolder::putBack(const std::vector<CreatureWrite>& files,
                                                          std::size_t count) const
{
    std::vector<CreatureWriteFailure> left;
    std::string now;
    for (std::size_t i = 0; i < count && i < files.size(); ++i) {
        const CreatureWrite& f = files[i];
        // A file left alone here is not reported. Since read stops at kMobFileSize + 1 bytes, a
        // longer `after` could not compare equal and its file would stay as it is.
        if (read(f.file, now) != 0 || now != f.after)
            continue;
        if (f.before.empty()) {
            if (const int e = removeFromFolder(fd(), f.file))
                left.push_back({f.file, true, reasonText(e)});
            continue;
        }
        // No expected version goes with this write; the comparison of bytes above is what ties it
        // to the batch's own output.
        SafeWriter back(f.file, FileKind::data, {fd()});
        if (!back.write(f.before) || !back.commit())
            left.push_back({f.file, false, back.lastError()});
    }
    return left;
}

} // namespace ulv
