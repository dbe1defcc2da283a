/*
 * Checks the 756-byte creature record and the Creatures store that moves such records between a
 * folder and memory. The usual path is scan, which lists the names, then load for a name, find for
 * a pointer to its record, an edit, and save or saveAll. The file name is the key in the store,
 * but a save goes to the file named by the record's own name field, and many tests turn on that
 * difference. Code that edits through a pointer calls noteChanged, so that the list of unsaved
 * keys follows. The tests work in a temporary current folder, with creatures in npc and the
 * messages of scan and load in Log.log.
 */
#include "creatures/Creatures.h"
#include "creatures/MobFields.h"
#include "platform/FileIdentity.h"
#include "platform/FixedText.h"
#include "platform/Hash128.h"
#include "platform/SafeSave.h"

#include "CreatureFiles.h"
#include "LinuxOnly.h"
#include "WorkDir.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace ulv;

namespace {

// Every file of the folder with its bytes.
std::map<std::string, std::string> folderFiles(const std::string& folder)
{
    // A map sorted by file name, so two snapshots compare equal whatever order the folder was
    // listed in. Entries are read as plain files and subfolders are not entered.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        files[e.path().filename().string()] = WorkDir::read(e.path());
    return files;
}

// The folder is declared before the store, so it is made first and removed last. GoogleTest builds
// a new fixture for each test, so no records carry over.
struct CreaturesTest : ::testing::Test {
    WorkDir dir;
    Creatures store;
    // The scan drops the records loaded before, so pointers from find must be fetched again after
    // this call. It returns void because the ASSERT macros need that, and a failed one leaves this
    // function but not the test that called it.
    void loadAll()
    {
        store.scan(Creatures::kDefaultFolder);
        for (const auto& n : store.names())
            ASSERT_TRUE(store.load(n));
    }
};

} // namespace

TEST(MobRecord, DefaultIsAllZero)
{
    Mob m;
    // The whole image is compared, so bytes that belong to no named field have to be zero as well.
    EXPECT_EQ(imageOf(m), std::string(kMobFileSize, '\0'));
}

TEST(MobRecord, FieldsLieAtTheirFileOffsets)
{
    // The offsets follow from the sizes: status begins at 36 and takes 28 bytes, its copy begins
    // at 64, and equip at 92. Sixteen items of 8 bytes lead to the inventory at 220. The last byte
    // of inventory[63] is therefore 220 + 504 + 7 = 731.
    std::string bytes(kMobFileSize, '\0');
    bytes[16] = '\xFF';                     // race
    bytes[24] = '\x01'; bytes[27] = '\x80'; // gold, little-endian
    bytes[36 + 8] = 0x10;                   // status.maxHp
    bytes[36 + 12] = 0x20;                  // status.hp
    bytes[92 + 15 * 8] = 0x05;              // equip[15].item
    bytes[220 + 63 * 8 + 7] = 0x7F;         // inventory[63].val3
    bytes[750] = '\xFF';                    // regenHp
    bytes[755] = 0x09;                      // resist[3]
    Mob m;
    std::memcpy(&m, bytes.data(), sizeof m);
    // The same byte FF is read in two ways: race is signed and gives -1, while regenHp is unsigned
    // and gives 255 below.
    EXPECT_EQ(m.race, -1);
    EXPECT_EQ(m.gold, std::int32_t(0x80000001u));
    EXPECT_EQ(m.status.maxHp, 0x10);
    EXPECT_EQ(m.status.hp, 0x20);
    EXPECT_EQ(m.equip[15].item, 5);
    EXPECT_EQ(m.inventory[63].val3, 0x7F);
    EXPECT_EQ(m.regenHp, 255);
    EXPECT_EQ(m.resist[3], 9);
}

// A field stores the low bytes of any value and reads them back with the
// member's own signedness, at the member's place.
TEST(MobRecord, FieldsReadAndWriteTheirMembers)
{
    // The member function reads the struct directly, so a Field with a wrong offset cannot pass by
    // writing and reading the same wrong place. Worked values: 200 in a signed byte is 200 - 256 =
    // -56, 300 in an unsigned byte is 300 - 256 = 44, and 0x12345 in two bytes keeps 0x2345.
    struct Case {
        ulv::Field<Mob> field;
        long long stored;
        long long readBack;
        long long (*member)(const Mob&);
    } cases[] = {
        {MobField::gold, -2, -2, [](const Mob& m) -> long long { return m.gold; }},
        {MobField::quest, 0x12345, 0x2345, [](const Mob& m) -> long long { return m.quest; }},
        {MobField::skills.at(2), 200, -56, [](const Mob& m) -> long long { return m.skills[2]; }},
        {MobField::regenMp, -1, 255, [](const Mob& m) -> long long { return m.regenMp; }},
        {StatusField::special.at(3), 300, 44,
         [](const Mob& m) -> long long { return m.status.special[3]; }},
        {StatusField::maxHp, -300, -300, [](const Mob& m) -> long long { return m.status.maxHp; }},
    };
    for (const Case& c : cases) {
        Mob m;
        c.field.set(m, c.stored);
        EXPECT_EQ(c.field.get(m), c.readBack) << c.stored;
        EXPECT_EQ(c.member(m), c.readBack) << c.stored;
        std::string changed = imageOf(m);
        for (std::size_t i = 0; i < kMobFileSize; ++i) {
            // The record was all zero before the set, so a nonzero byte outside offset..offset +
            // width - 1 was written by mistake.
            if (i < c.field.offset || i >= c.field.offset + std::size_t(c.field.width)) {
                ASSERT_EQ(changed[i], '\0') << "byte " << i << " outside the field changed";
            }
        }
    }
}

TEST_F(CreaturesTest, ScanLogsAMixedFolderInListingOrder)
{
    WorkDir::write("npc/a", std::string(756, 'a'));
    WorkDir::write("npc/b", std::string(755, 'b'));
    WorkDir::write("npc/c", std::string(757, 'c'));
    std::filesystem::create_directory("npc/old");
    // Three files open and are logged with their sizes, but only the one of exactly 756 bytes is
    // counted and named. The folder "old" gets an error line like "." and "..".
    EXPECT_EQ(store.scan(Creatures::kDefaultFolder), 1);
    EXPECT_EQ(store.names(), std::vector<std::string>{"a"});
    EXPECT_EQ(WorkDir::read("Log.log"),
              "err, open . \r\n"
              "err, open .. \r\n"
              "sucess, size 756 a \r\n"
              "sucess, size 755 b \r\n"
              "sucess, size 757 c \r\n"
              "err, open old \r\n"
              "Loads 1 files \r\n");
}

TEST_F(CreaturesTest, ScanOfEmptyAndMissingFolders)
{
    std::filesystem::create_directory("npc");
    EXPECT_EQ(store.scan(Creatures::kDefaultFolder), 0);
    EXPECT_EQ(WorkDir::read("Log.log"), "err, open . \r\nerr, open .. \r\nLoads 0 files \r\n");
    // A missing folder is no special result: the count is 0, the log is started afresh with its
    // own lines, and the store still takes the new folder as its current one.
    EXPECT_EQ(store.scan("./nothere/"), 0);
    EXPECT_EQ(WorkDir::read("Log.log"), "err, open ./nothere/ \r\nLoads 0 files \r\n");
    EXPECT_EQ(store.folder(), "./nothere/");
}

TEST_F(CreaturesTest, ScanSkipsTemporaryFilesOfInterruptedSaves)
{
    WorkDir::write("npc/troll", creatureFile("troll"));
    // The content is a full creature image, so the prefix of the name is the one thing that can
    // keep this file out of the list.
    WorkDir::write(std::string("npc/") + std::string(ulv::kTempFilePrefix) + "ab12CD", creatureFile("x"));
    EXPECT_EQ(store.scan(Creatures::kDefaultFolder), 1);
    EXPECT_EQ(store.names(), std::vector<std::string>{"troll"});
}

TEST_F(CreaturesTest, LoadSaveRoundTripIsByteExactButForTheStatusCopy)
{
    // Random bytes fill the fields with values no editor would choose. The file at the same path
    // is replaced in each round, and loadAll reads it anew.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::string file = creatureFile("troll", Random{seed});
        WorkDir::write("npc/troll", file);
        loadAll();
        Mob* m = store.find("troll");
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(store.save(*m));
        // asSaved gives the expected image, in which both status blocks are equal, since a load
        // prefers the second block and a save writes one status to both places.
        ASSERT_EQ(WorkDir::read("npc/troll"), asSaved(file)) << "seed " << seed;
    }
}

TEST_F(CreaturesTest, SixteenCharacterNameIsKeptWhole)
{
    // Sixteen characters fill the name field with no room for a closing zero. Read as a C string,
    // the name would run on into race, the next byte, and gain the "*" that 0x2A stands for.
    const std::string name = "ABCDEFGHIJKLMNOP";
    std::string file = creatureFile(name);
    file[16] = 0x2A; // race right after the name
    WorkDir::write("npc/" + name, file);
    loadAll();
    Mob* m = store.find(name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(ulv::getFixed(m->name), name);
    EXPECT_EQ(m->race, 0x2A);
    ASSERT_TRUE(store.save(*m));
    EXPECT_EQ(WorkDir::read("npc/" + name).substr(0, 17), name + "\x2A");
}

TEST_F(CreaturesTest, KeysAreCaseSensitiveAndScansFreeRecords)
{
    WorkDir::write("npc/troll", creatureFile("troll"));
    loadAll();
    EXPECT_NE(store.find("troll"), nullptr);
    EXPECT_EQ(store.find("Troll"), nullptr);
    EXPECT_EQ(store.find("troll "), nullptr);
    // A scan by itself lists names and frees the records. The name is known again, but find gives
    // null until the next load, and pointers taken earlier no longer point to a record.
    store.scan(Creatures::kDefaultFolder);
    EXPECT_EQ(store.find("troll"), nullptr);
}

TEST_F(CreaturesTest, FailedLoadRewritesTheLogWithOneLine)
{
    WorkDir::write("npc/troll", creatureFile("troll"));
    store.scan(Creatures::kDefaultFolder);
    // The name stays listed from the scan while its file is gone, so the failure comes from load.
    // The log then holds the error line alone, without the lines of the scan.
    std::filesystem::remove("npc/troll");
    EXPECT_FALSE(store.load("troll"));
    EXPECT_EQ(store.find("troll"), nullptr);
    EXPECT_EQ(WorkDir::read("Log.log"), "erro on open ./npc/troll \r\n");
}

TEST_F(CreaturesTest, StatusCopyWinsOnLoadAndStatusOnSave)
{
    std::string file = creatureFile("troll", Random{7});
    WorkDir::write("npc/troll", file);
    loadAll();
    Mob* m = store.find("troll");
    EXPECT_EQ(0, std::memcmp(&m->status, &m->statusCopy, sizeof(MobStatus)));
    // Bytes 64 to 91 of the file are the second status block. After the load both blocks in memory
    // equal it, and the first block of the file is dropped.
    EXPECT_EQ(0, std::memcmp(&m->status, file.data() + 64, sizeof(MobStatus)));
    // An edit goes to status. The save copies it over statusCopy, in the file and in the record in
    // memory, so a value put in statusCopy alone would be lost.
    m->status.level = 1234;
    ASSERT_TRUE(store.save(*m));
    std::string saved = WorkDir::read("npc/troll");
    EXPECT_EQ(saved.substr(36, 28), saved.substr(64, 28));
    EXPECT_EQ(m->statusCopy.level, 1234);
}

TEST_F(CreaturesTest, SaveWritesTheFileNamedByTheNameField)
{
    std::string file = creatureFile("orc");
    // The file is called troll while its name field says orc. The key follows the file name and
    // the save follows the field.
    WorkDir::write("npc/troll", file);
    loadAll();
    ASSERT_TRUE(store.save(*store.find("troll")));
    EXPECT_TRUE(std::filesystem::exists("npc/orc"));
    // Saving under another name is no move: the old file keeps its bytes, the record keeps the key
    // "troll", and "orc" is not listed without a new scan.
    EXPECT_EQ(WorkDir::read("npc/troll"), file);
    EXPECT_NE(store.find("troll"), nullptr);
    EXPECT_EQ(store.names(), std::vector<std::string>{"troll"});
}

// Names in Windows-1252 bytes with accents, as the game server names its
// files: scan, load, save, a save under another name and a removal all meet
// the file of that name, and on Windows the file bears the name the ANSI
// API gives those bytes.
TEST_F(CreaturesTest, AccentedNamesInTheCodePageRoundTrip)
{
    // The wide names spell out what the code page makes of the bytes: E7 is ç at U+00E7, while 80
    // is € at U+20AC and cannot be had by widening the byte.
    struct Case {
        const char* name;
        const char* renamed;
        const wchar_t* onDisk;
        const wchar_t* renamedOnDisk;
    };
    const Case cases[] = {
        {"A\xE7\xE3o", "Le\xE3o", L"A\u00E7\u00E3o", L"Le\u00E3o"},
        {"\xC9gua \xAA", "Ma\xE7\xE3 \x80", L"\u00C9gua \u00AA", L"Ma\u00E7\u00E3 \u20AC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row left, so that the listing has exactly one file at the
        // start.
        std::filesystem::remove_all("npc");
        const std::string file = creatureFile(c.name, Random{3});
        WorkDir::write("npc/" + std::string(c.name), file);
#ifdef _WIN32
        const auto namesOnDisk = [] {
            std::set<std::wstring> names;
            for (const auto& e : std::filesystem::directory_iterator("npc"))
                names.insert(e.path().filename().wstring());
            return names;
        };
        ASSERT_EQ(namesOnDisk(), std::set<std::wstring>{c.onDisk});
#else
        // The wide names are compared on Windows alone; the casts mark them as used elsewhere.
        static_cast<void>(c.onDisk);
        static_cast<void>(c.renamedOnDisk);
#endif
        loadAll();
        EXPECT_EQ(store.names(), std::vector<std::string>{c.name});
        Mob* m = store.find(c.name);
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(store.save(*m)) << store.lastError();
        EXPECT_EQ(WorkDir::read("npc/" + std::string(c.name)), asSaved(file));

        // Changing the name field does not change the key. The next save adds a second file beside
        // the first, and the reload below finds both.
        ulv::setFixed(m->name, c.renamed);
        ASSERT_TRUE(store.save(*m)) << store.lastError();
#ifdef _WIN32
        // By the wide names: mingw's std::filesystem reads a narrow path as
        // Latin-1, which has no € at 0x80.
        EXPECT_EQ(namesOnDisk(), (std::set<std::wstring>{c.onDisk, c.renamedOnDisk}));
#else
        EXPECT_TRUE(std::filesystem::exists("npc/" + std::string(c.renamed)));
#endif
        loadAll();
        const std::vector<std::string> names = store.names();
        // Compared as sets because the order of the two names in the listing is not what is tested
        // here.
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{c.name, c.renamed}));
        EXPECT_TRUE(store.remove(c.name, true)) << store.lastError();
        EXPECT_FALSE(std::filesystem::exists("npc/" + std::string(c.name)));
        ASSERT_NE(store.find(c.renamed), nullptr);
        EXPECT_EQ(ulv::getFixed(store.find(c.renamed)->name), c.renamed);
    }
}

TEST_F(CreaturesTest, CreateCutsTheNameFieldButKeepsTheKey)
{
    std::filesystem::create_directory("npc");
    store.scan(Creatures::kDefaultFolder);
    // Eighteen characters, two more than the name field holds. The store finds the record by all
    // eighteen, while the field and so the file name keep "ABCDEFGHIJKLMNOP".
    const std::string name = "ABCDEFGHIJKLMNOPQR";
    Mob* m = store.create(name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::string(m->name, 16), name.substr(0, 16));
    // Apart from the name a created record is all zero.
    std::string rest(reinterpret_cast<const char*>(m) + 16, kMobFileSize - 16);
    EXPECT_EQ(rest, std::string(kMobFileSize - 16, '\0'));
    EXPECT_EQ(store.find(name), m);
    EXPECT_EQ(store.names().back(), name);
    EXPECT_FALSE(std::filesystem::exists("npc/" + name.substr(0, 16))) << "no file before the first save";
    ASSERT_TRUE(store.save(*m));
    EXPECT_EQ(std::filesystem::file_size("npc/" + name.substr(0, 16)), kMobFileSize);
}

TEST_F(CreaturesTest, RemoveRules)
{
    WorkDir::write("npc/troll", creatureFile("troll"));
    loadAll();
    // An unknown name is refused with a message even though a creature is loaded, and nothing on
    // disk is touched.
    EXPECT_FALSE(store.remove("nobody"));
    EXPECT_EQ(store.lastError(), "nenhuma criatura carregada tem esse nome");
    EXPECT_TRUE(std::filesystem::exists("npc/troll"));

    ASSERT_NE(store.create("ghost"), nullptr);
    EXPECT_TRUE(store.remove("ghost")) << "never saved: the missing file is ignored";
    EXPECT_EQ(store.find("ghost"), nullptr);

    EXPECT_TRUE(store.remove("troll"));
    EXPECT_FALSE(std::filesystem::exists("npc/troll"));
    // Both removals also took their names off the list, the created one as well as the scanned
    // one.
    EXPECT_TRUE(store.names().empty());
}

// A record loaded without a scan is in no list of names: its removal still
// did its job, and says so.
TEST_F(CreaturesTest, RemoveOfARecordNoScanListedIsASuccess)
{
    WorkDir::write("npc/troll", creatureFile("troll"));
    // No scan has set a folder, so the store reads from the default one it starts with.
    ASSERT_TRUE(store.load("troll"));
    EXPECT_TRUE(store.names().empty());
    EXPECT_TRUE(store.remove("troll")) << store.lastError();
    EXPECT_EQ(store.lastError(), "");
    EXPECT_EQ(store.find("troll"), nullptr);
    EXPECT_FALSE(std::filesystem::exists("npc/troll"));
}

// What is unsaved: a record changed in memory since it was loaded or last
// written, or made by create and never written. A file whose two status
// blocks differ is not unsaved work as loaded, though saving rewrites it.
TEST_F(CreaturesTest, UnsavedRecordsAreTheOnesChangedSinceTheirLoadOrSave)
{
    WorkDir::write("npc/troll", creatureFile("troll", Random{7}));
    WorkDir::write("npc/orc", creatureFile("orc", Fill{0}));
    loadAll();
    // These references are used again after create adds a record, so the store has to keep a
    // record at the same address while others come and go.
    Mob& troll = *store.find("troll");
    Mob& orc = *store.find("orc");
    EXPECT_TRUE(store.unsavedKeys().empty());

    ++troll.gold;
    // The edit was made behind the store's back through a reference; this call is what lets
    // unsavedKeys take it into account.
    store.noteChanged("troll");
    Mob* goblin = store.create("goblin");
    ASSERT_NE(goblin, nullptr);
    EXPECT_TRUE(store.isUnsaved(troll));
    EXPECT_FALSE(store.isUnsaved(orc));
    // The keys come in sorted order: goblin before troll, although troll changed first.
    EXPECT_EQ(store.unsavedKeys(), std::vector<std::string>({"goblin", "troll"}));

    ASSERT_TRUE(store.save(*goblin));
    EXPECT_EQ(store.unsavedKeys(), std::vector<std::string>({"troll"}));
    // Unsaved means different from the image loaded or last written, not touched at some time, so
    // undoing the edit takes the key off the list.
    --troll.gold;
    store.noteChanged("troll");
    EXPECT_TRUE(store.unsavedKeys().empty()) << "back to what was loaded";

    ++orc.gold;
    ++troll.exp;
    store.noteChanged("orc");
    store.noteChanged("troll");
    int failures = -1;
    ulv::SaveAllReport report = store.saveAll();
    failures = report.notWritten();
    EXPECT_EQ(failures, 0);
    // orc and troll differ from their files and are written. goblin was saved above and counts as
    // unchanged, which makes three records in all.
    EXPECT_EQ(report.written, 2);
    EXPECT_EQ(report.unchanged, 1);
    EXPECT_TRUE(store.unsavedKeys().empty());
    // A second call finds nothing to do, which shows that the first one recorded what it wrote.
    report = store.saveAll();
    EXPECT_EQ(report.written, 0);
    EXPECT_EQ(report.unchanged, 3);
}

// A removed creature can be restored: its bytes are in the trash with a
// record of where they came from. A trash that cannot take the file leaves
// the record and the file as they were.
// unsavedKeys keeps its answer between calls: after every operation it is
// what a look at every record says, with each change made through a
// record's pointer told by noteChanged.
TEST_F(CreaturesTest, UnsavedKeysAreWhatEveryRecordSaysAfterEachOperation)
{
    WorkDir::write("npc/troll", creatureFile("troll", Random{7}));
    WorkDir::write("npc/orc", creatureFile("orc", Fill{0}));
    WorkDir::write("npc/elfo", creatureFile("elfo", Fill{3}));
    loadAll();
    // A copy by value, because the edits below change the record in the store and the restore
    // steps need the image from before.
    const Mob orcAsLoaded = *store.find("orc");
    // Keeps the edit and its notice together, as code that changes a record through a pointer has
    // to.
    const auto edit = [this](const std::string& key, int gold) {
        store.find(key)->gold += gold;
        store.noteChanged(key);
    };
    // The steps run in order on one store, so the expected keys add up from row to row. Moving or
    // removing a row changes what the later ones must expect.
    struct Step {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> unsaved;
    };
    const Step steps[] = {
        {"an edit", [&] { edit("troll", 1); }, {"troll"}},
        {"two more",
         [&] {
             edit("orc", 5);
             edit("elfo", 2);
         },
         {"elfo", "orc", "troll"}},
        {"an edit back to the file's value", [&] { edit("elfo", -2); }, {"orc", "troll"}},
        {"a restore of the loaded image", [&] { store.restore("orc", orcAsLoaded); }, {"troll"}},
        {"a restore of another image",
         [&] {
             // One point of exp more than the loaded image is enough for the restored record to
             // count as unsaved.
             Mob other = orcAsLoaded;
             ++other.exp;
             store.restore("orc", other);
         },
         {"orc", "troll"}},
        {"a load of the file again", [&] { ASSERT_TRUE(store.load("orc")); }, {"troll"}},
        {"a create", [&] { ASSERT_NE(store.create("lobo"), nullptr); }, {"lobo", "troll"}},
        {"a forget", [&] { ASSERT_TRUE(store.forget("lobo")); }, {"troll"}},
        {"a save under a new name",
         [&] {
             Mob& troll = *store.find("troll");
             // The key stays "troll" while the save goes to the file troll2. The record is clean
             // afterwards, because what counts is that its present image was written.
             ulv::setFixed(troll.name, "troll2");
             store.noteChanged("troll");
             ASSERT_TRUE(store.save(troll));
         },
         {}},
        {"an edit, then a save of that record",
         [&] {
             edit("elfo", 9);
             ASSERT_TRUE(store.save(*store.find("elfo")));
         },
         {}},
        {"edits, then a save all that cannot write one of them",
         [&] {
             edit("orc", 1);
             edit("elfo", 1);
             // A slash cannot be part of a file name, so the write of elfo fails and its key stays
             // unsaved. orc is written in the same call: one failure does not stop the others.
             ulv::setFixed(store.find("elfo")->name, "a/b");
             store.saveAll();
         },
         {"elfo"}},
        {"a remove", [&] { ASSERT_TRUE(store.remove("elfo", true)); }, {}},
        {"an edit, then a scan",
         [&] {
             edit("orc", 1);
             // The scan drops the records together with their edits, so the list is empty because
             // there is nothing left to save and not because orc was written.
             store.scan(Creatures::kDefaultFolder);
         },
         {}},
    };
    for (const Step& step : steps) {
        step.run();
        // Built the slow way, by asking about each record in turn. The quick answer of unsavedKeys
        // must equal it after each step, and records() has to walk in key order for the lists to
        // match.
        std::vector<std::string> counted;
        for (const auto& [key, record] : store.records())
            if (store.isUnsaved(*record))
                counted.push_back(key);
        EXPECT_EQ(counted, step.unsaved) << step.what;
        EXPECT_EQ(store.unsavedKeys(), step.unsaved) << step.what;
    }
}

TEST_F(CreaturesTest, RemoveMovesTheFileToTheTrash)
{
    ULV_LINUX_ONLY_GTEST("the freedesktop trash; Windows sends the file to its Recycle Bin");
    const std::string bytes = creatureFile("troll");
    WorkDir::write("npc/troll", bytes);
    WorkDir::write("npc/orc", creatureFile("orc"));
    loadAll();
    // Taken before the removal, since canonical needs an existing file. The trash record holds the
    // absolute path, and this resolves "npc/troll" to it.
    const std::filesystem::path original = std::filesystem::canonical("npc/troll");

    ASSERT_TRUE(store.remove("troll")) << store.lastError();
    EXPECT_FALSE(std::filesystem::exists("npc/troll"));
    EXPECT_EQ(WorkDir::read(dir.trash() / "files" / "troll"), bytes);
    const std::string info = WorkDir::read(dir.trash() / "info" / "troll.trashinfo");
    // Just the beginning is compared, up to the label of the date, as the time itself differs from
    // run to run.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + original.string() + "\nDeletionDate=", 0), 0u) << info;
    EXPECT_TRUE(store.lastError().empty());

    std::filesystem::remove_all(dir.trash());
    // A plain file at the place of the trash folder makes the move impossible without a change of
    // permissions.
    WorkDir::write(dir.trash(), "a file where the trash folder should be");
    // The removal must fail before it gives anything up: the record, its name in the list and the
    // file are still there, and the message names the trash path.
    EXPECT_FALSE(store.remove("orc"));
    EXPECT_NE(store.lastError().find(dir.trash().string()), std::string::npos) << store.lastError();
    EXPECT_NE(store.find("orc"), nullptr);
    EXPECT_EQ(store.names(), std::vector<std::string>({"orc"}));
    EXPECT_EQ(WorkDir::read("npc/orc"), creatureFile("orc"));
}

TEST_F(CreaturesTest, UnsafeNamesNeverReachTheFileSystem)
{
    WorkDir::write("victim", "keep");
    WorkDir::write("npc/troll", creatureFile("troll"));
    loadAll();
    // The last name is built with its length, because a string made from the bare literal would
    // end at the zero byte and become the valid name "a".
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "../victim", "a/b", "a\\b", std::string("a\0b", 3)})
        EXPECT_EQ(store.create(bad), nullptr) << "[" << bad << "]";
    EXPECT_EQ(store.names().size(), 1u);

    Mob* m = store.find("troll");
    // save takes its file name from the name field, so bad names have to be stopped there as well
    // as in create. "../victim" fits the 16 bytes whole and, put after "npc/", would lead to the
    // file written at the top.
    for (std::string bad : {"", ".", "..", "../victim", "a\\b"}) {
        ulv::setFixed(m->name, bad);
        EXPECT_FALSE(store.save(*m)) << "[" << bad << "]";
    }
    EXPECT_EQ(WorkDir::read("victim"), "keep");
    EXPECT_FALSE(store.remove("../victim"));
    EXPECT_FALSE(store.lastError().empty());
    EXPECT_EQ(WorkDir::read("victim"), "keep");
}

TEST_F(CreaturesTest, SaveAllCountsFailuresAndKeepsOldFilesWhole)
{
    WorkDir::write("npc/a", creatureFile("a", Random{1}));
    WorkDir::write("npc/b", creatureFile("b", Random{2}));
    loadAll();
    std::string oldA = WorkDir::read("npc/a");
    // The edit is not told by noteChanged, and saveAll still writes it below: it goes by the
    // content of the record.
    store.find("a")->gold = 77;
    // Under this limit a 756-byte image cannot be written to its end. The setting is global, so -1
    // lifts it again before the retry.
    ulv::setWriteLimitForTesting(100);
    int failures = -1;
    failures = store.saveAll().notWritten();
    ulv::setWriteLimitForTesting(-1);
    // Both files count. b was not edited, but its two status blocks differ on disk, so it too
    // would be written by a save.
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(WorkDir::read("npc/a"), oldA);
    // A failed save leaves the edit in memory, so the same call can simply be made again once
    // writing works.
    EXPECT_EQ(store.find("a")->gold, 77);
    failures = store.saveAll().notWritten();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(mobFromImage(WorkDir::read("npc/a")).gold, 77);
}

TEST(CreaturesSaveAll, WritesOnlyTheFilesThatWouldChange)
{
    // npc/a and npc/b are loaded, both as a save leaves them unless the case
    // gives a file whose two status blocks differ.
    struct Case {
        const char* what;
        // Runs after the files are loaded and before changedOnDisk and saveAll, playing the user
        // or another program.
        std::function<void(Creatures&)> between;
        // The names of the files that saveAll must replace; the others must keep their identity,
        // not merely their bytes.
        std::set<std::string> written;
        std::vector<std::string> asked = {}; // changedOnDisk() before the save
        bool statusBlocksDiffer = false;
    };
    const auto rewriteA = [](const std::string& bytes) {
        const auto before = std::filesystem::last_write_time("npc/a");
        WorkDir::write("npc/a", bytes);
        // Moves the time one second past the old one, so the rewrite shows even if it falls within
        // one tick of the file system's clock or leaves the bytes the same.
        std::filesystem::last_write_time("npc/a", before + std::chrono::seconds(1));
    };
    const std::vector<Case> cases = {
        {"nothing changed", [](Creatures&) {}, {}},
        {"a changed", [](Creatures& s) { s.find("a")->gold += 1; }, {"a"}},
        {"a changed in its shown status", [](Creatures& s) { s.find("a")->status.level += 1; }, {"a"}},
        {"a changed and changed back",
         [](Creatures& s) {
             s.find("a")->gold += 1;
             s.find("a")->gold -= 1;
         },
         {}},
        {"a renamed: its new file is written, its old one kept",
         [](Creatures& s) { ulv::setFixed(s.find("a")->name, "e"); }, {"e"}},
        {"a created in memory under a new name", [](Creatures& s) { ASSERT_NE(s.create("c"), nullptr); }, {"c"}},
        {"a saved by itself since, unchanged after",
         [](Creatures& s) {
             s.find("a")->gold += 1;
             ASSERT_TRUE(s.save(*s.find("a")));
         },
         {}},
        {"a removed and created again", [](Creatures& s) {
             // The file went with the removal and the new record has none, so it must be written
             // although its key was loaded before.
             ASSERT_TRUE(s.remove("a"));
             ASSERT_NE(s.create("a"), nullptr);
         },
         {"a"}},
        {"a removed by someone else since", [](Creatures&) { std::filesystem::remove("npc/a"); }, {"a"},
         {"./npc/a"}},
        {"a rewritten by someone else since",
         [&](Creatures&) { rewriteA(asSaved(creatureFile("a", Random{9}))); }, {"a"}, {"./npc/a"}},
        {"a rewritten by someone else with the same bytes",
         [&](Creatures&) { rewriteA(WorkDir::read("npc/a")); }, {"a"}, {"./npc/a"}},
        {"a read with two different status blocks", [](Creatures&) {}, {"a"}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder and a store for each row, which is why this test does not use the fixture:
        // leftovers such as "e" or "c" would upset the next row.
        WorkDir dir;
        const std::string a = creatureFile("a", Random{1});
        // The raw random file has two different status blocks. Passed through asSaved it is what a
        // save would produce, so an untouched record gives no reason to write.
        WorkDir::write("npc/a", c.statusBlocksDiffer ? a : asSaved(a));
        WorkDir::write("npc/b", asSaved(creatureFile("b", Random{2})));
        Creatures store;
        store.scan("./npc/");
        for (const auto& name : store.names())
            ASSERT_TRUE(store.load(name));
        c.between(store);
        // The answer is a report and does not hold the save back: a file rewritten from outside is
        // listed here and then replaced with the record's bytes.
        EXPECT_EQ(store.changedOnDisk(), c.asked);

        // Writing every record would leave the folder like this.
        std::map<std::string, std::string> expected = folderFiles("npc");
        for (const auto& [key, record] : store.records()) {
            // Works on a copy, so that making the status blocks equal does not alter the store's
            // record before saveAll sees it.
            Mob saved = *record;
            saved.statusCopy = saved.status;
            // Filed under the name field and not the key: a record renamed to "e" adds that file
            // to the expected folder, and the old "a" stays with the bytes it has.
            expected[ulv::getFixed(record->name)] = imageOf(saved);
        }
        std::map<std::string, ulv::FileIdentity> before;
        // Taken also for names that have no file yet, such as "c". When the file appears its
        // identity differs from this one, and it counts as written.
        for (const auto& [name, bytes] : expected)
            before[name] = ulv::fileIdentity("npc/" + name);

        int failures = -1;
        failures = store.saveAll().notWritten();
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(folderFiles("npc"), expected);
        // Equal contents are not enough here. The identity must have changed exactly for the names
        // in written, so a needless rewrite with the same bytes fails too.
        for (const auto& [name, identity] : before)
            EXPECT_EQ(ulv::fileIdentity("npc/" + name) != identity, c.written.count(name) == 1)
                << name << (c.written.count(name) ? " was not written" : " was written (times or inode changed)");
        // The save must also note the identity of what it wrote, or the store would take its own
        // files for changes made by others.
        EXPECT_TRUE(store.changedOnDisk().empty());
    }
}

TEST(CreaturesSaveAll, FingerprintSeesAChangeAnywhereInTheImage)
{
    // A 756-byte image ends in a partial block of the hash: every byte counts.
    std::string bytes = randomImage(3);
    const ulv::Hash128 original = ulv::hash128(bytes);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string changed = bytes;
        // Flips the lowest bit of one byte, the smallest change possible, at each position in
        // turn.
        changed[at] = static_cast<char>(changed[at] ^ 1);
        ASSERT_NE(ulv::hash128(changed), original) << "byte " << at;
    }
}

TEST(CreaturesStore, StartsWithTheDefaultFolder)
{
    EXPECT_EQ(Creatures().folder(), "./npc/");
}

TEST_F(CreaturesTest, FileOfAnotherSizeWhenReadIsNotLoadedNorWritten)
{
    // The sizes lie on both sides of the right one: empty, well short, one byte less, one byte
    // more and well over.
    for (std::size_t size : {std::size_t(0), std::size_t(700), kMobFileSize - 1, kMobFileSize + 1, std::size_t(800)}) {
        SCOPED_TRACE(size);
        WorkDir::write("npc/troll", creatureFile("troll"));
        // The scan sees a file of the right size and lists it. The file changes afterwards, so
        // load has to check the size again for itself.
        ASSERT_EQ(store.scan(Creatures::kDefaultFolder), 1);
        // Cuts the image or pads it to the wanted size: 700 keeps the first 700 bytes, and one
        // byte more than a record is the whole image followed by a single "z".
        const std::string rewritten = creatureFile("troll", Random{9}).substr(0, std::min(size, kMobFileSize)) +
                                      std::string(size > kMobFileSize ? size - kMobFileSize : 0, 'z');
        WorkDir::write("npc/troll", rewritten); // the server rewrites it after the scan
        EXPECT_FALSE(store.load("troll"));
        EXPECT_EQ(store.find("troll"), nullptr);
        EXPECT_EQ(WorkDir::read("Log.log"), "erro on open ./npc/troll \r\n");
        int failures = -1;
        failures = store.saveAll().notWritten();
        // No record was loaded, so there is nothing to write and nothing failed. The rewritten
        // file must stay as it is.
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(WorkDir::read("npc/troll"), rewritten);
    }
}

TEST_F(CreaturesTest, ControlBytesInNamesAreRefusedAndEscapedInTheLog)
{
    ULV_LINUX_ONLY_GTEST("Windows names hold no control characters");
    struct Case {
        std::string name;
        std::string logged;
    };
    // The literal "e\x01" "f" is in two parts because f is a hexadecimal digit and would be read
    // into the escape. In the log, carriage return, newline and tab get a letter, and other
    // control bytes get \x with two lowercase digits.
    const std::vector<Case> cases = {
        {"a\rb", "a\\rb"}, {"c\nd", "c\\nd"}, {"e\x01" "f", "e\\x01f"}, {"g\x7Fh", "g\\x7fh"},
        {"tab\there", "tab\\there"},
    };
    std::string log = "err, open . \r\nerr, open .. \r\n";
    for (const Case& c : cases) {
        WorkDir::write("npc/" + c.name, creatureFile("troll"));
        log += "sucess, size 756 " + c.logged + " \r\n";
    }
    // The backslash is no control character and stays as it is in the log. At 5 bytes the file is
    // logged but not counted, so the total remains 5.
    WorkDir::write("npc/z\\w", "short");
    log += "sucess, size 5 z\\w \r\nLoads 5 files \r\n";
    loadAll();
    // The log is still the scan's after five loads, so a load that succeeds writes nothing to it.
    EXPECT_EQ(WorkDir::read("Log.log"), log) << "one line per file; other names as they are";

    Mob* m = store.find("a\rb");
    ASSERT_NE(m, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        EXPECT_FALSE(Creatures::isValidName(c.name));
        // The prefix makes the name a new one, so the refusal can only be about its characters and
        // not about a key already taken.
        EXPECT_EQ(store.create("new" + c.name), nullptr);
        ulv::setFixed(m->name, c.name);
        EXPECT_FALSE(store.save(*m));
        // These records can be loaded and found by name, yet save and remove refuse to act on such
        // a name.
        EXPECT_FALSE(store.remove(c.name)) << "refused: the record and the file stay";
        EXPECT_NE(store.find(c.name), nullptr);
        EXPECT_TRUE(std::filesystem::exists("npc/" + c.name));
    }
    // After the refused calls the list is as long as at the start: nothing was added or taken
    // away.
    EXPECT_EQ(store.names().size(), cases.size());

    std::filesystem::remove("npc/c\nd");
    EXPECT_FALSE(store.load("c\nd"));
    // The error line of load escapes the name as the scan does; a raw newline would split the
    // entry in two.
    EXPECT_EQ(WorkDir::read("Log.log"), "erro on open ./npc/c\\nd \r\n");
}
