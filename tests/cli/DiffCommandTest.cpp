// ulv diff: its lines, its JSON and exit statuses, and that neither folder
// is written or locked by it.

#include "RunUlv.h"

#include "compare/FolderCompare.h"

#include "CreatureFiles.h"
#include "SpawnListText.h"
#include "WorkDir.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The rest of the record comes from one fixed fill, so two calls with different amounts give
// images that differ in gold alone: kobold(100) against kobold(250) must give exactly one changed
// field.
std::string kobold(int gold)
{
    ulv::Mob record = mobFromImage(creatureFile("Kobold", Fill{0}));
    record.gold = gold;
    return imageOf(record);
}

// The same working folder in a/ and b/.
void writeBoth()
{
    // The same calls fill both sides, so whatever a compare reports was put there by the test,
    // which edits b/ afterwards.
    for (const std::string side : {"a/", "b/"}) {
        WorkDir::write(side + "npc/Kobold", kobold(100));
        WorkDir::write(side + "npc/Orc", creatureFile("Orc", Fill{1}));
        WorkDir::write(side + "NPCGener.txt",
                       spawnEntry(0, {{"MinuteGenerate", 5}, {"MaxNumMob", 10}, {"Leader", "Orc"}}));
        WorkDir::write(side + "itemlist.csv", "7,Escudo,0.0,1.0.0.0.0,2,1500,1,0,0,EF_A,5\r\n");
    }
}

// Every file under `folder` with its bytes, mode and modification time.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    // Paths are the keys, so a file created or removed changes the map as surely as one rewritten.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Folders are entries too, and a folder's modification time moves when a name is added or
        // removed in it, so a file created and deleted again still shows. The iterator does not
        // yield `folder` itself.
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        // Nanoseconds are kept because a rewrite with the same bytes can fall within the same
        // second. A folder has no bytes to read and gets an empty text.
        files[entry.path().string()] = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                                       std::to_string(st.st_mtim.tv_nsec) + " " +
                                       (entry.is_regular_file() ? WorkDir::read(entry.path()) : "");
    }
    return files;
}

} // namespace

TEST(DiffCommand, LinesAndExitStatus)
{
    // changeB runs after writeBoth, so each case states only how b/ departs from a/. Status 0
    // means equal, 1 means differences were found, and 2 means the compare could not be made.
    struct Case {
        std::function<void()> changeB;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
        const char* why;
    };
    const Case cases[] = {
        {[] {}, {"diff", "a", "b"}, 0, "", "", "equal folders: nothing said, as diff does"},
        {[] {
             WorkDir::write("b/npc/Kobold", kobold(250));
             fs::remove("b/npc/Orc");
             // The hex escape ends at '[', which is no hex digit, so the file name holds a real
             // ESC byte. The expected output shows it as the four characters \x1b, which a
             // terminal does not act on.
             WorkDir::write("b/npc/Tro\x1b[31mll", creatureFile("Troll", Fill{0}));
             // Only MaxNumMob moves, from 10 to 20. The other two keywords are repeated because
             // leaving one out would be a further difference.
             WorkDir::write("b/NPCGener.txt",
                            spawnEntry(0, {{"MinuteGenerate", 5}, {"MaxNumMob", 20}, {"Leader", "Orc"}}));
             // Two edits give three lines: the price goes from 1500 to 99, and since adds are
             // matched by name, EF_A turning into EF_B is one add gone and another come.
             WorkDir::write("b/itemlist.csv", "7,Escudo,0.0,1.0.0.0.0,2,99,1,0,0,EF_B,5\r\n");
         },
         {"diff", "a", "b"},
         1,
         "npc/Kobold: gold 100 → 250\n"
         "npc/Orc: só em A\n"
         "npc/Tro\\x1b[31mll: só em B\n"
         "NPCGener.txt entrada 0: MaxNumMob 10 → 20\n"
         "itemlist.csv item 7: gold 1500 → 99\n"
         "itemlist.csv item 7: adds.EF_A 5 → (nenhum)\n"
         "itemlist.csv item 7: adds.EF_B (nenhum) → 5\n",
         "",
         "each changed field and each record on one side, names escaped"},
        {[] { fs::remove("b/NPCGener.txt"); },
         {"diff", "a", "b"},
         1,
         "NPCGener.txt: só em A\n",
         "",
         "a list only one side has"},
        {[] {},
         {"diff", "a", "missing"},
         2,
         "",
         "ulv: não foi possível ler missing: não existe\n",
         "a folder that is not there"},
        {[] {
             // A folder in the file's place cannot be read as a file even by root, whom cleared
             // permission bits would not stop. It must end in status 2, unlike an absent list,
             // which is an ordinary difference with status 1.
             fs::remove("b/itemlist.csv");
             fs::create_directory("b/itemlist.csv");
         },
         {"diff", "a", "b"},
         2,
         "",
         "ulv: não foi possível ler b/itemlist.csv: é uma pasta\n",
         "a list that cannot be read"},
        {[] {},
         {"diff", "a"},
         2,
         "",
         "ulv: diff compara duas pastas: falta PASTA_A PASTA_B\n'ulv diff --help' explica.\n",
         "one folder only"},
    };
    for (const Case& c : cases) {
        // Each case needs folders written afresh, since changeB removes files that the next case
        // expects.
        WorkDir dir;
        writeBoth();
        c.changeB();
        const UlvResult r = runUlv(c.args);
        EXPECT_EQ(r.status, c.status) << c.why << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.why;
        EXPECT_EQ(r.err, c.err) << c.why;
    }
}

TEST(DiffCommand, Json)
{
    WorkDir dir;
    writeBoth();
    WorkDir::write("b/npc/Kobold", kobold(250));
    fs::remove("b/npc/Orc");
    const UlvResult r = runUlv({"diff", "--json", "a", "b"});
    // Stops the test here on a failed run, as parse throws on text that is not JSON.
    ASSERT_EQ(r.status, 1) << r.err;
    const auto document = nlohmann::json::parse(r.out);
    EXPECT_EQ(document["equal"], false);
    EXPECT_EQ(document["creatures"]["file"], "both");
    EXPECT_EQ(document["creatures"]["differences"],
              nlohmann::json::parse(R"([{"file": "Kobold", "changes": [{"field": "gold", "a": 100, "b": 250}]},
                                        {"file": "Orc", "only": "A"}])"));
    EXPECT_EQ(document["spawns"], nlohmann::json::parse(R"({"file": "both", "differences": []})"));
    EXPECT_EQ(document["items"]["differences"], nlohmann::json::array());
    EXPECT_EQ(document["warnings"], nlohmann::json::array());

    const UlvResult same = runUlv({"diff", "--json", "a", "a"});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(nlohmann::json::parse(same.out)["equal"], true);
}

// The other folder may be a read-only copy, or one the server uses: the
// compare writes nothing anywhere (no Log.log, no spawn backup) and waits
// for no lock. As root the permission bits stop nothing, so the bytes and
// times of every file tell.
TEST(DiffCommand, ReadsTheFoldersOnly)
{
    WorkDir dir;
    writeBoth();
    // Gives the compare something to report, so status 1 and the field name prove that b was
    // really read. It must come before the write bits are removed.
    WorkDir::write("b/NPCGener.txt", spawnEntry(0, {{"MinuteGenerate", 5}, {"MaxNumMob", 20}}));
    // The walk leaves out b itself, hence the separate call after it.
    for (const auto& entry : fs::recursive_directory_iterator("b"))
        fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    fs::permissions("b", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Taken after the permission changes, because the mode is part of what is compared.
    const auto before = snapshot(".");
    // A writer holds the lock of b: a compare that took it would wait here.
    const int held = ::open("b", O_RDONLY | O_DIRECTORY);
    // The lock belongs to this open descriptor, so a process that opens b itself and asks for the
    // lock would block. A failed open gives -1, which makes flock fail and stops the test here.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    // Swapping the folders puts the locked, write-protected one second and then first, with each
    // output format run once.
    for (const auto& args : {std::vector<std::string>{"diff", "a", "b"}, {"diff", "--json", "b", "a"}}) {
        const UlvResult r = runUlv(args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.out.find("MaxNumMob"), std::string::npos);
    }
    ::close(held);
    EXPECT_EQ(snapshot("."), before);
    fs::permissions("b", fs::perms::owner_all, fs::perm_options::add);
}

// The field names are the column names of `ulv creatures table --raw`.
TEST(DiffCommand, CreatureFieldsAreTheTableColumns)
{
    WorkDir dir;
    WorkDir::write("npc/Kobold", kobold(1));
    const UlvResult r = runUlv({"creatures", "table", "--raw"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> header;
    std::string line = r.out.substr(0, r.out.find("\r\n"));
    // The bound is <= so that the last field, which has no comma after it, is taken too. For "a,b"
    // the fields start at 0 and 2, then `at` becomes 4 and the loop ends; a trailing comma would
    // give an empty last field.
    for (std::size_t at = 0; at <= line.size();) {
        const std::size_t comma = std::min(line.find(',', at), line.size());
        header.push_back(line.substr(at, comma - at));
        at = comma + 1;
    }
    // With fewer than two columns the range below, which drops the first and the last, would run
    // backwards.
    ASSERT_GE(header.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(header.begin() + 1, header.end() - 1), ulv::compareCreatureColumns());
}
