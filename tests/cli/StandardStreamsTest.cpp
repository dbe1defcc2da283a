// "-" as a file: standard input for what a command reads, standard output
// for what it writes; the other outputs that are no regular file; a standard
// output that fails or goes away; the item check's default list; the JSON
// reader's messages.

#include "sample/Generator.h"

#include "RunUlv.h"
#include "WorkDir.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A small generated working folder, entered.
class StandardStreams : public ::testing::Test {
protected:
    // The folder is generated as "w" and then entered, so names such as NPCGener.txt resolve
    // there, both here and in the child that runUlv forks, which inherits the current folder. The
    // order of directory_iterator is unspecified, so a test may use any creature it gets but must
    // not count on which one it is.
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
    }

    // gtest constructs the fixture before it calls SetUp, so this member is ready when the
    // generator writes "w".
    WorkDir dir;
    std::string creature;
};

// A text with each "PATH" replaced by "-", as a run on standard input names
// its input.
std::string asStandardInput(std::string text, const std::string& path)
{
    // The search resumes one character on, just past the "-" that was put in, so replaced text is
    // not scanned again: with the path "a.txt", "a.txt: x a.txt" becomes "-: x -".
    for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, at + 1))
        text.replace(at, path.size(), "-");
    return text;
}

// Runs `ulv` with standard output on `out` (a descriptor of the test's) and
// gives its exit status (minus the signal that ended it) and standard error.
// `ignorePipe`: the command starts with SIGPIPE ignored, as some shells and
// services start their children.
UlvResult runUlvInto(int out, const std::vector<std::string>& args, bool ignorePipe = false)
{
    std::string name = (fs::temp_directory_path() / "ulv-err-XXXXXX").string();
    const int err = ::mkstemp(name.data());
    std::vector<char*> argv{const_cast<char*>(ULV_EXE)};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    UlvResult result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (ignorePipe)
            std::signal(SIGPIPE, SIG_IGN);
        else
            std::signal(SIGPIPE, SIG_DFL);
        if (::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0)
            ::_exit(127);
        ::execv(ULV_EXE, argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    ::close(err);
    result.err = WorkDir::read(name);
    std::remove(name.c_str());
    return result;
}

} // namespace

// A standard output that cannot be written (a full disk, /dev/full) fails the
// command with the reason, said once, whether the command printed (show,
// --help) or wrote an output "-"; a reader that went away (| head) ends it
// quietly, as before.
TEST_F(StandardStreams, AFailedStandardOutputIsSaidAndAClosedPipeIsQuiet)
{
    const std::vector<std::vector<std::string>> commands = {
        {"creature", "show", creature},
        {"creature", "show", creature, "--json"},
        {"spawns", "show"},
        {"items", "show", "itemlist.csv"},
        {"spawns", "check"},
        {"check", "."},
        {"--help"},
        {"creature", "show", "--help"},
        {"--version"},
        {"creatures", "table", "-o", "-"},
        {"creatures", "table"},
    };
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    for (const auto& args : commands) {
        // A check that found problems keeps its status; a success becomes 1.
        const int written = runUlv(args).status;
        UlvResult r = runUlvInto(full, args);
        EXPECT_EQ(r.status, written == 0 ? 1 : written) << args[0] << " " << args.back();
        EXPECT_EQ(r.err, "ulv: não foi possível gravar -: disco cheio\n") << args[0] << " " << args.back();
    }
    ::close(full);

    for (const auto& args : commands) {
        for (bool ignorePipe : {false, true}) {
            int ends[2];
            ASSERT_EQ(::pipe(ends), 0);
            ::close(ends[0]);
            UlvResult r = runUlvInto(ends[1], args, ignorePipe);
            ::close(ends[1]);
            // "-o -" names its output's failure, as any output's.
            const bool namedOutput = args.back() == "-";
            if (!ignorePipe) {
                EXPECT_EQ(r.status, -SIGPIPE) << args[0] << " " << args.back();
            } else if (!namedOutput) {
                EXPECT_EQ(r.status, runUlv(args).status) << args[0] << " " << args.back();
            }
            if (!namedOutput || !ignorePipe) {
                EXPECT_EQ(r.err, "") << args[0] << " " << args.back();
            }
        }
    }
}

TEST_F(StandardStreams, DashReadsStandardInputForEveryCommandThatReadsAFile)
{
    struct Case {
        std::vector<std::string> args; // "FILE" is the file, or "-"
        std::string file;
    };
    const Case cases[] = {
        {{"creature", "show", "FILE"}, creature},
        {{"creature", "show", "FILE", "--json"}, creature},
        // The list's first comment names it: the path given is not its name.
        {{"spawns", "check", "FILE"}, "./NPCGener.txt"},
        {{"spawns", "check", "FILE", "--json"}, "./NPCGener.txt"},
        {{"spawns", "show", "FILE", "--json"}, "./NPCGener.txt"},
        {{"items", "check", "FILE"}, "itemlist.csv"},
        {{"items", "show", "FILE"}, "itemlist.csv"},
        {{"check", ".", "--items", "FILE"}, "itemlist.csv"},
    };
    // A temporary folder of the test's own, to see that no copy of standard
    // input stays behind.
    const fs::path temporary = fs::absolute("../tmp");
    fs::create_directory(temporary);
    const char* before = std::getenv("TMPDIR");
    const std::string kept = before ? before : "";
    ::setenv("TMPDIR", temporary.c_str(), 1);
    for (const auto& c : cases) {
        std::vector<std::string> byPath = c.args, byDash = c.args;
        std::replace(byPath.begin(), byPath.end(), std::string("FILE"), c.file);
        std::replace(byDash.begin(), byDash.end(), std::string("FILE"), std::string("-"));
        UlvResult expected = runUlv(byPath), got = runUlv(byDash, WorkDir::read(c.file));
        EXPECT_EQ(got.status, expected.status) << byPath[0] << " " << byPath[1] << "\n" << got.err;
        EXPECT_EQ(got.out, asStandardInput(expected.out, c.file)) << byPath[0] << " " << byPath[1];
        EXPECT_EQ(got.err, asStandardInput(expected.err, c.file)) << byPath[0] << " " << byPath[1];
    }
    // The picture of a list read from standard input is the picture of the file.
    ASSERT_EQ(runUlv({"spawns", "map", "NPCGener.txt", "-o", "a.svg"}).status, 0);
    UlvResult map = runUlv({"spawns", "map", "-", "-o", "b.svg"}, WorkDir::read("NPCGener.txt"));
    ASSERT_EQ(map.status, 0) << map.err;
    EXPECT_EQ(asStandardInput(WorkDir::read("a.svg"), "NPCGener.txt"), WorkDir::read("b.svg"));
    for (const auto& e : fs::directory_iterator(temporary))
        EXPECT_FALSE(e.is_regular_file()) << "left behind: " << e.path();
    if (before)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST_F(StandardStreams, DashAndTheStandardOutputsPathWriteStandardOutput)
{
    // The inputs and the expected bytes are made before the cases run: show gives the JSON, and
    // packing to named files gives most of the reference outputs. For the creature the reference
    // is the generated file itself, so that case is also a full round trip from file to JSON and
    // back.
    const std::string json = runUlv({"creature", "show", creature, "--json"}).out;
    const std::string items = runUlv({"items", "show", "itemlist.csv", "--json"}).out;
    const std::string spawns = runUlv({"spawns", "show", "--json"}).out;
    ASSERT_EQ(runUlv({"spawns", "pack", "-", "packed.txt", "--drop-invalid"}, spawns).status, 0);
    ASSERT_EQ(runUlv({"items", "pack", "-", "read.csv"}, items).status, 0);
    ASSERT_EQ(runUlv({"items", "pack", "-", "written.csv", "--layout", "written"}, items).status, 0);
    ASSERT_EQ(runUlv({"creatures", "table", "-o", "table.csv"}).status, 0);
    struct Case {
        std::vector<std::string> args;
        std::string input, expected;
    };
    const std::vector<Case> cases = {
        {{"creature", "pack", "-", "OUT"}, json, WorkDir::read(creature)},
        {{"items", "pack", "-", "OUT"}, items, WorkDir::read("read.csv")},
        {{"items", "pack", "-", "OUT", "--layout", "written"}, items, WorkDir::read("written.csv")},
        {{"spawns", "pack", "-", "OUT", "--drop-invalid"}, spawns, WorkDir::read("packed.txt")},
        {{"creatures", "table", "-o", "OUT"}, "", WorkDir::read("table.csv")},
    };
    // runUlv redirects the child's standard output to a temporary file, so here /dev/stdout leads
    // to a regular file and not to a terminal or a pipe.
    for (const char* out : {"-", "/dev/stdout"}) {
        for (const auto& c : cases) {
            std::vector<std::string> args = c.args;
            std::replace(args.begin(), args.end(), std::string("OUT"), std::string(out));
            UlvResult r = runUlv(args, c.input);
            EXPECT_EQ(r.status, 0) << args[0] << " " << args[1] << " " << out << "\n" << r.err;
            EXPECT_EQ(r.out, c.expected) << args[0] << " " << args[1] << " " << out;
        }
    }
    EXPECT_FALSE(fs::exists("-")) << "no file named '-'";

    // The map's standard output is a PNG; a device takes the bytes as they are.
    UlvResult png = runUlv({"spawns", "map", "-o", "-", "--size", "256"});
    ASSERT_EQ(png.status, 0) << png.err;
    // These are the eight bytes every PNG begins with. They hold both CR LF and a lone LF, so any
    // newline translation on the way out would show up here.
    EXPECT_EQ(png.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(runUlv({"creature", "pack", "-", "/dev/null"}, json).status, 0);

    // Another user's link to a device is not followed.
    fs::create_symlink("/dev/null", "planted");
    // Only a privileged user can give the link away, so the check is left out elsewhere. lchown
    // changes the owner of the link itself, where chown would act on /dev/null.
    if (::getuid() == 0 && ::lchown("planted", 65534, 65534) == 0) {
        UlvResult planted = runUlv({"creature", "pack", "-", "planted"}, json);
        EXPECT_EQ(planted.status, 1);
        EXPECT_NE(planted.err.find("link de outro usuário, não seguido"), std::string::npos) << planted.err;
    }

    // A failed write to standard output is said, exit status 1.
    UlvResult full = runUlv({"creature", "pack", "-", "/dev/full"}, json);
    // /dev/full can be opened, but writing to it fails with "no space left on device", which gives
    // a full disk without filling one.
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("não foi possível gravar /dev/full: disco cheio"), std::string::npos) << full.err;
}

TEST_F(StandardStreams, ItemCheckReadsTheFoldersListByDefault)
{
    UlvResult byDefault = runUlv({"items", "check"}), named = runUlv({"items", "check", "./itemlist.csv"});
    EXPECT_EQ(byDefault.status, named.status);
    EXPECT_EQ(byDefault.out, named.out);
    // Equal outputs alone would also be met by two runs that say nothing, so the list's name is
    // looked for as well. It carries the "./" because the default path is built from the current
    // folder.
    EXPECT_NE(byDefault.out.find("./itemlist.csv: "), std::string::npos) << byDefault.out;
    fs::remove("itemlist.csv");
    UlvResult missing = runUlv({"items", "check"});
    EXPECT_EQ(missing.status, 1);
    // The comparison is with the whole error output, so an extra line would fail it too.
    EXPECT_EQ(missing.err, "ulv: não foi possível ler ./itemlist.csv: arquivo ou pasta inexistente\n");
}

TEST_F(StandardStreams, InvalidJsonIsToldInPortugueseWithLineAndColumn)
{
    struct Case {
        std::string text, said;
    };
    const Case cases[] = {
        {"", "linha 1, coluna 1: o documento acaba antes de se fechar"},
        {"{\n  \"name\": \"a\",\n}", "linha 3, coluna 1: um símbolo inesperado"},
        {"{\n  \"nome\": \"Ação\", x", "linha 2, coluna 19: um valor inválido perto de '\"Ação\", x'"},
        {"{\"a\": \"\xFF\"}", "linha 1, coluna 8: um byte que não é UTF-8 perto de '\"\\xff'"},
        {"{\"a\": \"x\ny\"}",
         "linha 1, coluna 9: um caractere de controle sem escape dentro de um texto perto de '\"x\\n'"},
        {"{\"a\": 1} 2", "linha 1, coluna 10: há algo depois do fim do documento"},
        {"[1.5e]", "linha 1, coluna 6: um número inválido perto de '1.5e]'"},
        {"{\n  \"gold\": 1e400}", "linha 2, coluna 11: um número grande demais: 1e400"},
        // What the reader read is the document's own text: neither what it
        // expected next nor words in the text change the reason.
        {"[1 x]", "linha 1, coluna 4: um valor inválido perto de '1 x'"},
        {"\"\\u00e9 unexpected end of input",
         "linha 1, coluna 32: um texto inválido perto de '\"\\u00e9 unexpected end of input'"},
    };
    for (const auto& c : cases) {
        for (const char* group : {"creature", "spawns", "items"}) {
            UlvResult r = runUlv({group, "pack", "-", "out"}, c.text);
            EXPECT_EQ(r.status, 1) << c.text;
            EXPECT_EQ(r.err, "ulv: - não é um JSON válido: " + c.said + "\n");
            EXPECT_EQ(r.err.find("json.exception"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("syntax error"), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists("out"));
        }
    }
}
