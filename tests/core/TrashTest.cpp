// Deleting to the desktop's trash: where the file goes, the .trashinfo that
// lets a file manager put it back, names already taken in the trash, and the
// checks that keep a shared trash from being used against its user.

#include "platform/LastError.h"
#include "platform/Trash.h"

#include "Privileges.h"
#include "WorkDir.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iomanip>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace ulv;

namespace {

// The original path a .trashinfo records, read back as a file manager does:
// the Path key, percent-decoded. Empty when the record is malformed.
std::string recordedPath(const fs::path& info)
{
    std::istringstream lines(WorkDir::read(info));
    std::string line;
    if (!std::getline(lines, line) || line != "[Trash Info]")
        return {};
    while (std::getline(lines, line)) {
        if (line.rfind("Path=", 0) != 0)
            continue;
        std::string path;
        for (std::size_t i = 5; i < line.size(); ++i) {
            if (line[i] == '%' && i + 2 < line.size()) {
                path += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                path += line[i];
            }
        }
        return path;
    }
    return {};
}

std::string recordedDate(const fs::path& info)
{
    const std::string text = WorkDir::read(info);
    const auto at = text.find("\nDeletionDate=");
    return at == std::string::npos ? std::string() : text.substr(at + 14, text.find('\n', at + 1) - at - 14);
}

class TrashTest : public ::testing::Test {
protected:
    WorkDir dir;
    fs::path trash;
    std::string savedDataHome;
    bool hadDataHome = false;

    void SetUp() override
    {
        if (const char* value = std::getenv("XDG_DATA_HOME")) {
            hadDataHome = true;
            savedDataHome = value;
        }
        const fs::path data = fs::canonical(dir.path()) / "data";
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        trash = data / "Trash";
        fs::create_directory("npc");
    }
    void TearDown() override
    {
        if (hadDataHome)
            ::setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    static fs::path original(const std::string& name) { return fs::canonical("npc") / name; }
};

TEST_F(TrashTest, AFileGoesToTheHomeTrashWithARecordThatRestoresIt)
{
    // Names a file manager must get back byte for byte: plain, with a space,
    // a percent sign, a non-ASCII (Windows-1252) byte and a newline.
    const std::string names[] = {"Aranha", "Lobo Cinza", "100%", "Drag\xE3o", "a\nb"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        WorkDir::write("npc/" + name, "bytes of " + name);
        const fs::path from = original(name);
        const std::time_t before = std::time(nullptr);
        const TrashResult result = moveToTrash("npc/" + name);
        ASSERT_EQ(result.outcome, TrashOutcome::moved) << lastSystemError();
        EXPECT_EQ(result.trashedAs, (trash / "files" / name).string());
        EXPECT_FALSE(fs::exists(fs::symlink_status(from)));
        EXPECT_EQ(WorkDir::read(trash / "files" / name), "bytes of " + name);

        const fs::path info = trash / "info" / (name + ".trashinfo");
        EXPECT_EQ(recordedPath(info), from.string());
        // Local time, to the second, without a zone.
        std::tm tm {};
        const std::string date = recordedDate(info);
        std::istringstream(date) >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%S");
        tm.tm_isdst = -1;
        const std::time_t when = std::mktime(&tm);
        EXPECT_EQ(date.size(), 19u) << date;
        EXPECT_GE(when, before);
        EXPECT_LE(when, std::time(nullptr));
    }
    // The trash is the user's alone.
    struct stat st {};
    ASSERT_EQ(::stat(trash.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A name already taken in the trash, by a record, a file or both, is never
// replaced: the deletion takes the next free name, record and file together.
TEST_F(TrashTest, NamesTakenInTheTrashAreKept)
{
    WorkDir::write(trash / "files" / "Aranha", "deleted before");
    WorkDir::write(trash / "info" / "Aranha.trashinfo", "[Trash Info]\nPath=/antes/Aranha\n");
    WorkDir::write(trash / "info" / "Aranha.2.trashinfo", "[Trash Info]\nPath=/orfao/Aranha\n");
    WorkDir::write(trash / "files" / "Aranha.3", "left without a record");

    WorkDir::write("npc/Aranha", "now");
    const TrashResult result = moveToTrash("npc/Aranha");
    ASSERT_EQ(result.outcome, TrashOutcome::moved) << lastSystemError();
    EXPECT_EQ(result.trashedAs, (trash / "files" / "Aranha.4").string());
    EXPECT_EQ(WorkDir::read(trash / "files" / "Aranha.4"), "now");
    EXPECT_EQ(recordedPath(trash / "info" / "Aranha.4.trashinfo"), original("Aranha").string());

    EXPECT_EQ(WorkDir::read(trash / "files" / "Aranha"), "deleted before");
    EXPECT_EQ(recordedPath(trash / "info" / "Aranha.trashinfo"), "/antes/Aranha");
    EXPECT_EQ(recordedPath(trash / "info" / "Aranha.2.trashinfo"), "/orfao/Aranha");
    EXPECT_EQ(WorkDir::read(trash / "files" / "Aranha.3"), "left without a record");
    EXPECT_FALSE(fs::exists(trash / "info" / "Aranha.3.trashinfo"));
}

// The entry is the one in the folder that was opened: renamed since, the
// folder still gives it up, and the record names where it is now. A link is
// trashed itself, never the file it leads to.
TEST_F(TrashTest, TheHeldFolderAndItsEntryAreTheOnesTrashed)
{
    WorkDir::write("npc/Aranha", "creature");
    fs::create_symlink("Aranha", "npc/Atalho");
    const int folder = ::open("npc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    fs::rename("npc", "npc-renomeada");

    const TrashResult link = moveToTrash(folder, "Atalho");
    ASSERT_EQ(link.outcome, TrashOutcome::moved) << lastSystemError();
    EXPECT_TRUE(fs::is_symlink(trash / "files" / "Atalho"));
    EXPECT_EQ(WorkDir::read("npc-renomeada/Aranha"), "creature");
    const TrashResult file = moveToTrash(folder, "Aranha");
    ASSERT_EQ(file.outcome, TrashOutcome::moved) << lastSystemError();
    EXPECT_EQ(recordedPath(trash / "info" / "Aranha.trashinfo"), (fs::canonical("npc-renomeada") / "Aranha").string());
    ::close(folder);
}

// The user's data folder may be reached through a link of the user's own, as
// a home folder moved to another place is.
TEST_F(TrashTest, TheHomeTrashIsFoundThroughALinkedDataFolder)
{
    fs::create_directory("real-data");
    fs::create_directory_symlink("real-data", "linked-data");
    ::setenv("XDG_DATA_HOME", (fs::canonical(".") / "linked-data").c_str(), 1);
    WorkDir::write("npc/Aranha", "creature");
    const TrashResult result = moveToTrash("npc/Aranha");
    ASSERT_EQ(result.outcome, TrashOutcome::moved) << lastSystemError();
    EXPECT_EQ(WorkDir::read("real-data/Trash/files/Aranha"), "creature");
    EXPECT_EQ(recordedPath("real-data/Trash/info/Aranha.trashinfo"), original("Aranha").string());
}

// What cannot be trashed stays where it was, with the reason; a trash that
// cannot take the file is a failure, not a reason to remove it.
TEST_F(TrashTest, AFileThatCannotBeTrashedStaysWithTheReason)
{
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"npc/Ausente", "arquivo ou pasta inexistente"},
        {"npc/", "nome ou operação inválida neste sistema de arquivos"},
        {"npc/..", "nome ou operação inválida neste sistema de arquivos"},
    };
    for (const auto& c : cases) {
        const TrashResult result = moveToTrash(c.path);
        EXPECT_EQ(result.outcome, TrashOutcome::failed) << c.path;
        EXPECT_EQ(lastSystemError(), c.reason) << c.path;
    }

    WorkDir::write(trash, "a file where the trash should be");
    WorkDir::write("npc/Aranha", "creature");
    const TrashResult result = moveToTrash("npc/Aranha");
    EXPECT_EQ(result.outcome, TrashOutcome::failed);
    EXPECT_EQ(lastSystemError(), "lixeira " + trash.string() + ": parte do caminho não é uma pasta");
    EXPECT_EQ(WorkDir::read("npc/Aranha"), "creature");
}

// A name whose record would be longer than a file name may be finds no
// trash: the file stays, and only the user's "yes" removes it for good. A
// name that just fits goes to the trash as any other.
TEST_F(TrashTest, ANameTooLongForARecordFindsNoTrash)
{
    const std::string tooLong(250, 'k');
    WorkDir::write("npc/" + tooLong, "creature");
    const TrashResult result = moveToTrash("npc/" + tooLong);
    EXPECT_EQ(result.outcome, TrashOutcome::noTrash);
    EXPECT_EQ(lastSystemError(), kNameTooLongForTrash);
    EXPECT_EQ(WorkDir::read("npc/" + tooLong), "creature");
    EXPECT_TRUE(fs::is_empty(trash / "info"));

    const std::string fits(245, 'k');
    WorkDir::write("npc/" + fits, "creature");
    EXPECT_EQ(moveToTrash("npc/" + fits).outcome, TrashOutcome::moved) << lastSystemError();
}

// The trash at the top of another file system: an administrator's shared
// .Trash only when it is a real sticky folder, else the user's .Trash-$uid,
// which must be a folder (not a link) that the user alone owns and opens.
TEST_F(TrashTest, ATopFolderTrashPassesTheSafetyChecks)
{
    const unsigned uid = ::getuid();
    const std::string user = std::to_string(uid);
    const struct {
        const char* why;
        void (*setUp)(const std::string& user);
        const char* expected; // the trash's name under the top folder, or "" for none
    } cases[] = {
        {"nothing there yet", [](const std::string&) {}, ".Trash-"},
        {"a sticky shared trash", [](const std::string&) {
             fs::create_directory("top/.Trash");
             fs::permissions("top/.Trash", fs::perms::all | fs::perms::sticky_bit);
         }, ".Trash/"},
        {"a shared trash without the sticky bit", [](const std::string&) {
             fs::create_directory("top/.Trash");
             fs::permissions("top/.Trash", fs::perms::all);
         }, ".Trash-"},
        {"a link to a sticky folder", [](const std::string&) {
             fs::create_directory("elsewhere");
             fs::permissions("elsewhere", fs::perms::all | fs::perms::sticky_bit);
             fs::create_directory_symlink("../elsewhere", "top/.Trash");
         }, ".Trash-"},
        {"the user's trash is a link", [](const std::string& user) {
             fs::create_directory("elsewhere");
             fs::permissions("elsewhere", fs::perms::owner_all, fs::perm_options::replace);
             fs::create_directory_symlink("../elsewhere", "top/.Trash-" + user);
         }, ""},
        {"the user's trash is open to others", [](const std::string& user) {
             fs::create_directory("top/.Trash-" + user);
             fs::permissions("top/.Trash-" + user, fs::perms::owner_all | fs::perms::others_read |
                             fs::perms::others_exec, fs::perm_options::replace);
         }, ""},
        {"the user's trash cannot be written", [](const std::string& user) {
             fs::create_directory("top/.Trash-" + user);
             fs::permissions("top/.Trash-" + user, fs::perms::owner_read | fs::perms::owner_exec,
                             fs::perm_options::replace);
         }, ""},
        {"the user's trash is a file", [](const std::string& user) { WorkDir::write("top/.Trash-" + user, ""); }, ""},
        {"the user's folder in a sticky shared trash is open to others", [](const std::string& user) {
             fs::create_directories("top/.Trash/" + user);
             fs::permissions("top/.Trash/" + user, fs::perms::owner_all | fs::perms::group_read |
                             fs::perms::group_exec, fs::perm_options::replace);
             fs::permissions("top/.Trash", fs::perms::all | fs::perms::sticky_bit);
         }, ".Trash-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove_all("top");
        fs::remove_all("elsewhere");
        fs::create_directory("top");
        c.setUp(user);
        const std::string top = fs::canonical("top").string();
        const std::string found = topdirTrash(top, uid);
        if (*c.expected) {
            EXPECT_EQ(found, top + "/" + c.expected + user) << lastSystemError();
            struct stat st {};
            ASSERT_EQ(::lstat(found.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 077, 0u);
        } else {
            EXPECT_EQ(found, "");
            EXPECT_FALSE(lastSystemError().empty());
        }
    }

    // Made by someone else for the user's number: not the user's.
    fs::remove_all("top");
    fs::create_directories("top/.Trash-4242");
    fs::permissions("top/.Trash-4242", fs::perms::owner_all, fs::perm_options::replace);
    if (uid != 4242) {
        const std::string found = topdirTrash(fs::canonical("top").string(), 4242);
        EXPECT_EQ(found, "");
        EXPECT_EQ(lastSystemError(),
                  "a lixeira " + fs::canonical("top").string() + "/.Trash-4242 não é uma pasta só do usuário");
    }
}

// As the attack ran: a server folder on a file system of its own, which the
// game server's user owns. Whatever he puts at .Trash-0 (his own 0700
// folder, a link, or a root folder left open) is no trash of root's: the
// file stays where it is. Only a trash that passes takes it.
TEST_F(TrashTest, ATrashPlantedByAnotherUserLeavesTheFileWhereItIs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a file system and act as the game server's user";
    // A mount of the test's own, in a namespace of its own.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace here";
    fs::create_directory("srv");
    if (::mount("tmpfs", "srv", "tmpfs", 0, "mode=0755") != 0)
        GTEST_SKIP() << "cannot mount a file system here";
    ASSERT_EQ(::chmod(".", 0755), 0);
    ASSERT_EQ(::chown("srv", kNobody, kNogroup), 0);
    const struct {
        const char* what;
        std::function<bool()> plantAsNobody;
        std::function<void()> plantAsRoot;
    } cases[] = {
        {"his own 0700 folder", [] { return ::mkdir("srv/.Trash-0", 0700) == 0; }, [] {}},
        {"his link to his folder", [] { return ::mkdir("srv/his", 0700) == 0 && ::symlink("his", "srv/.Trash-0") == 0; },
         [] {}},
        {"a link to root's own trash", [] { return ::symlink("root-trash", "srv/.Trash-0") == 0; },
         [] { ::mkdir("srv/root-trash", 0700); }},
        {"root's folder open to all", [] { return true; },
         [] {
             ::mkdir("srv/.Trash-0", 0700);
             ::chmod("srv/.Trash-0", 0777);
         }},
        {"a sticky shared trash with his folder for root", [] { return ::mkdir("srv/.Trash/0", 0700) == 0; },
         [] {
             ::mkdir("srv/.Trash", 0777);
             ::chmod("srv/.Trash", 01777);
             ::mkdir("srv/.Trash-0", 0755);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator("srv"))
            fs::remove_all(e.path());
        WorkDir::write("srv/npc/troll", "bytes");
        c.plantAsRoot();
        ASSERT_EQ(runAsUser(kNobody, kNogroup, c.plantAsNobody), 1);
        const int npc = ::open("srv/npc", O_RDONLY | O_DIRECTORY);
        const TrashResult result = moveToTrash(npc, "troll");
        ::close(npc);
        EXPECT_EQ(result.outcome, TrashOutcome::noTrash);
        EXPECT_EQ(lastSystemError(),
                  "a lixeira " + fs::canonical("srv").string() + "/.Trash-0 não é uma pasta só do usuário");
        EXPECT_EQ(WorkDir::read("srv/npc/troll"), "bytes");
    }

    // Nothing planted: root's own trash is made and takes the file.
    for (const auto& e : fs::directory_iterator("srv"))
        fs::remove_all(e.path());
    WorkDir::write("srv/npc/troll", "bytes");
    const int npc = ::open("srv/npc", O_RDONLY | O_DIRECTORY);
    const TrashResult result = moveToTrash(npc, "troll");
    ::close(npc);
    EXPECT_EQ(result.outcome, TrashOutcome::moved) << lastSystemError();
    EXPECT_EQ(WorkDir::read("srv/.Trash-0/files/troll"), "bytes");
    EXPECT_FALSE(fs::exists("srv/npc/troll"));
    ::umount2("srv", MNT_DETACH);
}

} // namespace
