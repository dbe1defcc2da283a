// What a store remembers of the files it read, and what it lets a save go
// over: the version seen, or the changed one its user said "Sim" to.

#include "platform/LoadRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ulv;

namespace {

// Device, inode and size are the same for every version made here, so two versions differ by their
// times alone and a test cannot pass because of some other field.
FileIdentity version(std::int64_t modified, std::int64_t changed)
{
    FileIdentity id;
    id.exists = true;
    id.device = 1;
    id.inode = 42;
    id.size = 756;
    id.modifiedSeconds = modified;
    id.changedSeconds = changed;
    return id;
}

// The values are arbitrary; the tests need only that the two differ.
const Hash128 kBytes{1, 2};
const Hash128 kOtherBytes{3, 4};

} // namespace

TEST(LoadRecord, TellsTheVersionSeenFromAChangedOne)
{
    struct Case {
        FileIdentity now;
        Hash128 readAgain; // what a read of the file finds now
        bool same;
        const char* why;
    };
    // Both times start equal. A case that moves them together stands for a rewrite, and one that
    // moves only the second leaves the decision to the bytes.
    const FileIdentity seen = version(10, 10);
    const std::vector<Case> cases = {
        {seen, kBytes, true, "the version read"},
        {version(11, 11), kBytes, false, "rewritten since"},
        {version(10, 12), kBytes, true, "a chmod: only the change time moved, the bytes are the same"},
        {version(10, 12), kOtherBytes, false, "rewritten with its modification time put back"},
        {FileIdentity{}, kBytes, false, "removed since"},
    };
    for (const Case& c : cases) {
        LoadRecord record;
        record.remember("Orc", {seen, kBytes});
        int reads = 0;
        const LoadRecord::ReadAgain readAgain = [&](const std::string& name) {
            ++reads;
            EXPECT_EQ(name, "Orc");
            return FileVersion{c.now, c.readAgain};
        };
        EXPECT_EQ(record.sameVersion("Orc", c.now, readAgain), c.same) << c.why;
        // Only the two cases with times 10 and 12 expect a read. For 11 and 11 the moved
        // modification time settles it, and a removed file has nothing to read.
        EXPECT_EQ(reads, c.now.exists && c.now.changedSeconds != c.now.modifiedSeconds ? 1 : 0)
            << c.why << ": the bytes are read only when the change time alone moved";
    }
}

TEST(LoadRecord, ASaveGoesOverTheVersionSeenOrTheOneTheUserWasAskedAbout)
{
    const LoadRecord::ReadAgain unreadable = [](const std::string&) { return FileVersion{}; };
    LoadRecord record;
    record.remember("Orc", {version(10, 10), kBytes});
    const FileIdentity theirs = version(20, 20);
    EXPECT_FALSE(record.mayReplace("Orc", theirs, unreadable)) << "changed, and nobody asked";
    // This call does more than answer: it also notes the version it was shown as the one the user
    // is asked about. That is why the same mayReplace call fails before it and passes after it,
    // and why version 30, not shown here, is refused.
    EXPECT_TRUE(record.changedSince("Orc", theirs, unreadable));
    EXPECT_TRUE(record.mayReplace("Orc", theirs, unreadable)) << "the version the user said \"Sim\" to";
    EXPECT_FALSE(record.mayReplace("Orc", version(30, 30), unreadable)) << "changed again after the question";

    // Remembering a new version drops the noted answer too, so a yes given earlier cannot be used
    // again.
    record.remember("Orc", {version(40, 40), kOtherBytes});
    EXPECT_FALSE(record.mayReplace("Orc", theirs, unreadable)) << "what this store wrote replaces the answer";

    EXPECT_EQ(record.seen("Goblin"), nullptr);
    EXPECT_TRUE(record.mayReplace("Goblin", FileIdentity{}, unreadable)) << "never seen, and still not there";
    EXPECT_FALSE(record.mayReplace("Goblin", theirs, unreadable)) << "never seen, and created by someone else";

    record.forget("Orc");
    // Even the very version last remembered is refused after forget, just as an existing file
    // never seen is.
    EXPECT_FALSE(record.mayReplace("Orc", version(40, 40), unreadable)) << "forgotten: a save over it asks first";
    record.remember("Orc", {version(40, 40), kOtherBytes});
    record.clear();
    EXPECT_EQ(record.seen("Orc"), nullptr);
}
