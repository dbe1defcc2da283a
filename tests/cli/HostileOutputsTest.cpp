// ulv in a folder that another user shares: a pipe in place of a data file
// or named as an output, the admin's link moved by the game server's user,
// and names that hold terminal controls.

#include "sample/Generator.h"

#include "CreatureFiles.h"
#include "Privileges.h"
#include "RunUlv.h"
#include "WorkDir.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A small generated working folder, entered, with one creature's JSON and
// the spawn list's.
class HostileOutputs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ulv::gen::Options options;
        options.creatures = 4;
        options.spawns = 6;
        options.items = 10;
        std::string error;
        ASSERT_TRUE(ulv::gen::writeFolder("w", options, error)) << error;
        fs::current_path("w");
        creature = "npc/" + fs::directory_iterator("npc")->path().filename().string();
        WorkDir::write("../a.json", runUlv({"creature", "show", creature, "--json"}).out);
        WorkDir::write("../s.json", runUlv({"spawns", "show", "NPCGener.txt", "--json"}).out);
        ::alarm(60); // a command that waits on a pipe ends the test
    }
    void TearDown() override { ::alarm(0); }

    WorkDir dir;
    std::string creature;
};

std::string drain(int fd)
{
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    return got;
}

// Runs ulv with its standard output on a terminal (a pseudo-terminal of the
// test's) and gives what the terminal got.
std::string onTerminal(const std::vector<std::string>& args)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return "no terminal";
    const std::string slave = ::ptsname(master);
    std::vector<char*> argv{const_cast<char*>(ULV_EXE)};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int fd = ::open(slave.c_str(), O_RDWR);
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0)
            ::_exit(127);
        ::execv(ULV_EXE, argv.data());
        ::_exit(127);
    }
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0)
            got.append(buffer, static_cast<std::size_t>(n));
    ::waitpid(child, nullptr, 0);
    ::close(master);
    return got;
}

} // namespace

TEST_F(HostileOutputs, APipeWithNoReaderIsRefusedAtOnce)
{
    ASSERT_EQ(::mkfifo("pipe", 0644), 0);
    const std::vector<std::vector<std::string>> commands = {
        {"creature", "pack", "../a.json", "pipe"},
        {"creatures", "table", "-o", "pipe"},
        {"spawns", "pack", "../s.json", "pipe", "--drop-invalid"},
    };
    for (const auto& args : commands) {
        UlvResult r = runUlv(args);
        EXPECT_EQ(r.status, 1) << args[0] << " " << args[1];
        EXPECT_NE(r.err.find("não foi possível gravar pipe: ninguém está lendo o pipe"), std::string::npos) << r.err;
    }
    // One the user reads from, named on purpose, takes the bytes.
    const int reader = ::open("pipe", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(runUlv({"creature", "pack", "../a.json", "pipe"}).status, 0);
    EXPECT_EQ(drain(reader), WorkDir::read(creature));
    ::close(reader);
}

// The game server's user puts pipes in place of the data files of a folder
// of theirs, one with a reader: nothing goes to them.
TEST_F(HostileOutputs, TheGameUsersPipeInPlaceOfADataFileIsNeverOpened)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a pipe of another user needs root to make";
    for (const char* path : {".", "npc"})
        ASSERT_EQ(::chown(path, kNobody, kNogroup), 0);
    fs::rename(creature, "../kept");
    fs::remove("NPCGener.txt");
    for (const std::string& pipe : {creature, std::string("NPCGener.txt")}) {
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
        ASSERT_EQ(::chown(pipe.c_str(), kNobody, kNogroup), 0);
    }
    const int reader = ::open("NPCGener.txt", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const std::vector<std::vector<std::string>> commands = {
        {"creature", "pack", "../a.json", creature},
        {"spawns", "pack", "../s.json", "NPCGener.txt", "--drop-invalid"},
    };
    for (const auto& args : commands) {
        UlvResult r = runUlv(args);
        EXPECT_EQ(r.status, 1) << args[0] << " " << args[1];
        EXPECT_NE(r.err.find(": não é um arquivo comum"), std::string::npos) << r.err;
    }
    EXPECT_EQ(drain(reader), "");
    ::close(reader);
}

// The admin keeps NPCGener.txt as a link to a shared list that the game
// server's user cannot write; that user moves the link into npc/ in place of
// a creature. The shared list stays as it was.
TEST_F(HostileOutputs, RootsLinkMovedByTheGameUserIsNotWrittenThrough)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder of another user needs root to make";
    fs::create_directory("../shared");
    fs::rename("NPCGener.txt", "../shared/NPCGener.txt");
    const std::string list = WorkDir::read("../shared/NPCGener.txt");
    ASSERT_EQ(::symlink((dir.path() / "shared/NPCGener.txt").c_str(), "NPCGener.txt"), 0);
    for (const char* path : {".", "npc"})
        ASSERT_EQ(::chown(path, kNobody, kNogroup), 0);
    // What `nobody` may do there.
    fs::rename(creature, "npc/.hidden");
    fs::rename("NPCGener.txt", creature);

    UlvResult r = runUlv({"creature", "pack", "../a.json", creature});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ulv: não foi possível gravar " + creature +
                         ": link numa pasta que outro usuário pode alterar, não seguido\n");
    EXPECT_EQ(WorkDir::read("../shared/NPCGener.txt"), list);
    EXPECT_TRUE(fs::is_symlink(creature));
}

// A file name and a creature name with terminal controls (a title change, a
// clear screen): ulv check and the table on a terminal show them escaped; the
// table in a file keeps its bytes.
TEST_F(HostileOutputs, NamesWithTerminalControlsReachTheTerminalEscaped)
{
    const std::string fileName = "esc\x1b]0;PWNED\a";
    WorkDir::write("npc/" + fileName, creatureFile("\x1b]0;T\a\x1b[2J", Fill{0}));
    WorkDir::write("npc/Bidi", creatureFile("a\xC2\x9D"
                                            "b",
                                            Fill{0}));

    UlvResult check = runUlv({"check", "."});
    EXPECT_EQ(check.out.find('\x1b'), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find('\a'), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("esc\\x1b]0;PWNED\\x07"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("\xC2\x9D"), std::string::npos) << check.out;

    UlvResult table = runUlv({"creatures", "table", "-o", "t.csv"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(WorkDir::read("t.csv").find(fileName), std::string::npos) << "a file keeps the bytes";
    EXPECT_NE(runUlv({"creatures", "table"}).out.find(fileName), std::string::npos) << "so does a pipe";

    const std::string shown = onTerminal({"creatures", "table"});
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    EXPECT_NE(shown.find("esc\\x1b]0;PWNED\\x07"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r\n"), std::string::npos) << "the rows stay rows";
}
