#include "CreatureFiles.h"
#include "Privileges.h"
#include "RunUlv.h"
#include "WorkDir.h"

#include "creatures/Creatures.h"
#include "platform/CodePage.h"
#include "sample/Generator.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The bytes of every file of a folder, by name.
std::map<std::string, std::string> folderBytes(const fs::path& folder)
{
    // A map orders the files by name, so two snapshots compare equal whatever order the directory
    // is read in.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = WorkDir::read(e.path());
    return files;
}

// A CSV table: cells in quotes where they hold a comma, a quote or a line break.
using Table = std::vector<std::vector<std::string>>;

Table parse(const std::string& csv)
{
    // Walks the text one character at a time with one state, inside or outside quotes. A row is
    // stored when its line break is met, so the text has to end with one; a last line without it
    // is not returned.
    Table rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            // Two quotes in a row inside a quoted cell stand for one: "a ""b""" within quotes
            // gives a "b". The index moves past the second one, and a single quote ends the quoted
            // part.
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"')
                cell += csv[++i];
            else if (c == '"')
                quoted = false;
            else
                cell += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(cell));
            // A moved-from string may hold anything, so it is cleared before the next cell is
            // gathered.
            cell.clear();
        } else if (c == '\n' || (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n')) {
            // Steps over the CR, so that the loop's own increment passes the LF. A CR with no LF
            // after it is kept as part of the cell.
            i += c == '\r';
            row.push_back(std::move(cell));
            cell.clear();
            rows.push_back(std::move(row));
            row.clear();
        } else {
            cell += c;
        }
    }
    return rows;
}

std::string csv(const Table& rows)
{
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            out += i ? "," : "";
            // Quotes are written just where a comma, a quote or a line break would otherwise split
            // the cell. Quotes within are doubled, so that parse gives the same table back.
            if (row[i].find_first_of(",\"\r\n") == std::string::npos) {
                out += row[i];
                continue;
            }
            out += '"';
            for (char c : row[i])
                out.append(c == '"' ? 2 : 1, c);
            out += '"';
        }
        out += "\r\n";
    }
    return out;
}

std::size_t column(const Table& rows, const std::string& name)
{
    // Gives the number of columns when the name is not in the header. A test further down uses
    // that to see that a column is absent; elsewhere the result is used as an index, so the name
    // must exist.
    return static_cast<std::size_t>(std::find(rows[0].begin(), rows[0].end(), name) - rows[0].begin());
}

// The folder member is built before SetUp runs, so "w" is generated inside it. A failed ASSERT in
// SetUp keeps the test body from running.
struct CreaturesTable : ::testing::Test {
    void SetUp() override
    {
        ulv::gen::Options options;
        options.creatures = 30;
        options.seed = 25;
        std::string error;
        ASSERT_TRUE(ulv::gen::writeFolder("w", options, error)) << error;
    }

    WorkDir dir;
};

} // namespace

TEST_F(CreaturesTable, ShowTableEditApplyShow)
{
    // With the unused bytes, so that a row holds its file whole.
    UlvResult r = runUlv({"creatures", "table", "w", "-o", "t.csv", "--raw"});
    ASSERT_EQ(r.status, 0) << r.err;
    Table rows = parse(WorkDir::read("t.csv"));
    ASSERT_EQ(rows.size(), 31u);
    EXPECT_EQ(rows[0][0], "file");
    const auto before = folderBytes("w/npc");

    // Without edits, neither table writes anything.
    for (const char* format : {"csv", "json"}) {
        std::vector<std::string> args{"creatures", "table", "w", "-o", std::string("t.") + format};
        if (std::string(format) == "json")
            args.push_back("--json");
        ASSERT_EQ(runUlv(args).status, 0);
        r = runUlv({"creatures", "apply", std::string("t.") + format, "w"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "0 arquivos alterados, 0 criados\n") << format;
    }
    EXPECT_EQ(folderBytes("w/npc"), before);

    // A column changed for some rows, a row copied for a new file (a new
    // name, no version), rows left out.
    const std::size_t gold = column(rows, "gold"), file = column(rows, "file"), name = column(rows, "name");
    Table edited{rows[0], rows[1], rows[2]};
    const std::string oldGold = rows[1][gold];
    edited[1][gold] = "5000";
    Table::value_type fresh = rows[2];
    fresh[file] = fresh[name] = "Novo";
    fresh[column(rows, "version")] = "";
    edited.push_back(fresh);
    WorkDir::write("e.csv", csv(edited));

    r = runUlv({"creatures", "apply", "e.csv", "w", "--dry-run"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "w/npc/" + rows[1][file] + ": gold " + oldGold + " → 5000\nw/npc/Novo: criado\n"
                     "1 arquivos alterados, 1 criados (--dry-run: nada foi gravado)\n");
    EXPECT_EQ(folderBytes("w/npc"), before);

    r = runUlv({"creatures", "apply", "e.csv", "w"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1), "1 arquivos alterados, 1 criados\n");
    json shown = json::parse(runUlv({"creature", "show", "w/npc/" + rows[1][file], "--json"}).out);
    EXPECT_EQ(shown["gold"], 5000);
    auto after = folderBytes("w/npc");
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after["Novo"].substr(16), before.at(rows[2][file]).substr(16)) << "all but the name, as the row says";
    after.erase("Novo");
    after.erase(rows[1][file]);
    auto untouched = before;
    untouched.erase(rows[1][file]);
    EXPECT_EQ(after, untouched);

    // A JSON table may hold some fields only: the others keep the file's values.
    json partial = json::array({{{"file", rows[3][file]}, {"name", rows[3][name]}, {"gold", 7}}});
    r = runUlv({"creatures", "apply", "-", "w"}, partial.dump());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "w/npc/" + rows[3][file] + ": gold " + rows[3][gold] + " → 7\n1 arquivos alterados, 0 criados\n");
}

TEST_F(CreaturesTable, RefusalsNameTheRowAndColumnAndWriteNothing)
{
    // Without -o the table goes to standard output.
    Table rows = parse(runUlv({"creatures", "table", "w"}).out);
    const std::size_t gold = column(rows, "gold"), level = column(rows, "status.level"), file = column(rows, "file");
    const auto before = folderBytes("w/npc");
    struct Case {
        std::function<void(Table&)> edit;
        std::string message;
    };
    const Case cases[] = {
        {[](Table& t) { t[0].push_back("colour"), t[1].push_back("1"), t[2].push_back("1"); },
         "t.csv: coluna " + std::to_string(rows[0].size() + 1) + " 'colour': coluna desconhecida"},
        {[&](Table& t) { t[0][file] = "arquivo"; }, "falta a coluna 'file'"},
        {[&](Table& t) { t[2][gold] = "2147483648"; },
         "t.csv:3: coluna gold: '2147483648' não é um número inteiro de -2147483648 a 2147483647"},
        {[&](Table& t) { t[1][level] = "muito"; }, "t.csv:2: coluna status.level: 'muito' não é um número inteiro"},
        {[&](Table& t) { t[2][file] = "../fora"; }, "t.csv:3: coluna file: '../fora' não pode ser o nome de um arquivo"},
        {[&](Table& t) { t[2][file] = t[1][file]; }, "' já aparece numa linha anterior"},
    };
    for (const auto& c : cases) {
        Table t{rows[0], rows[1], rows[2]};
        t[1][gold] = "1"; // a change that must not be written either
        c.edit(t);
        WorkDir::write("t.csv", csv(t));
        UlvResult r = runUlv({"creatures", "apply", "t.csv", "w"});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.message << "\n" << r.err;
        // The valid change of gold in the first row is in every case's table, so one faulty cell
        // has to hold back the good row as well.
        EXPECT_NE(r.err.find("ulv: nada foi gravado"), std::string::npos) << r.err;
        EXPECT_EQ(folderBytes("w/npc"), before) << c.message;
    }
}

namespace {

// A symbolic link at `link` to `target`, owned by `uid`.
void plantLink(const fs::path& target, const std::string& link, uid_t uid)
{
    // A relative target is resolved from the folder the link lies in, not from the current one,
    // hence the absolute paths given by most callers.
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    // lchown changes the owner of the link itself, where chown would change its target. A group of
    // -1 leaves the group as it is.
    ASSERT_EQ(::lchown(link.c_str(), uid, static_cast<gid_t>(-1)), 0);
}

// The rows of a table whose file cell is `file`.
std::size_t rowsOf(const Table& rows, const std::string& file)
{
    // Relies on the file column being the first one.
    return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [&](const auto& r) { return r[0] == file; }));
}

struct SharedFolder : CreaturesTable {
    void SetUp() override
    {
        // Giving a link to another user takes root. Skipping in SetUp also skips the test body, so
        // the folder need not be generated.
        if (::geteuid() != 0)
            GTEST_SKIP() << "links and files of another user need root to plant";
        CreaturesTable::SetUp();
    }
};

} // namespace

TEST_F(SharedFolder, AnotherUsersLinkIsNeitherShownNorWrittenThroughNorRecreated)
{
    // The game server's user links npc/Zz to a root-only creature file.
    WorkDir::write("secret/root-only", creatureFile("Zz", Fill{'s'}));
    ::chmod("secret/root-only", 0600);
    const std::string secret = WorkDir::read("secret/root-only");
    plantLink(dir.path() / "secret/root-only", "w/npc/Zz", kNobody);

    UlvResult r = runUlv({"creatures", "table", "w", "-o", "t.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    Table rows = parse(WorkDir::read("t.csv"));
    EXPECT_EQ(rowsOf(rows, "Zz"), 0u);
    EXPECT_EQ(rows.size(), 31u);
    r = runUlv({"creatures", "table", "w", "--json"});
    EXPECT_EQ(r.out.find("\"Zz\""), std::string::npos);

    // A row for it, as a table made while the link was root's own gives it:
    // the link is not followed to read, to show or to write.
    ASSERT_EQ(::lchown("w/npc/Zz", 0, static_cast<gid_t>(-1)), 0);
    Table before = parse(runUlv({"creatures", "table", "w"}).out);
    ASSERT_EQ(rowsOf(before, "Zz"), 1u);
    ASSERT_EQ(::lchown("w/npc/Zz", kNobody, static_cast<gid_t>(-1)), 0);
    const std::size_t gold = column(before, "gold");
    Table edited{before[0]};
    for (const auto& row : before)
        if (row[0] == "Zz")
            edited.push_back(row);
    edited[1][gold] = "1";
    WorkDir::write("e.csv", csv(edited));
    for (const char* dryRun : {"--dry-run", ""}) {
        std::vector<std::string> args{"creatures", "apply", "e.csv", "w"};
        if (*dryRun)
            args.push_back(dryRun);
        r = runUlv(args);
        EXPECT_EQ(r.status, 1) << dryRun;
        EXPECT_NE(r.err.find("e.csv:2: não foi possível ler w/npc/Zz: link de outro usuário, não seguido"),
                  std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "nothing of the linked file is shown";
    }
    EXPECT_EQ(WorkDir::read("secret/root-only"), secret);
    EXPECT_TRUE(fs::is_symlink("w/npc/Zz"));

    // The link gone, the row's file is one removed since the table: not made again.
    fs::remove("w/npc/Zz");
    r = runUlv({"creatures", "apply", "e.csv", "w"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("e.csv:2: w/npc/Zz foi removido desde a tabela"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists("w/npc/Zz"));
}

TEST_F(SharedFolder, ACreatureFolderThatIsAnotherUsersLinkIsNotOpened)
{
    fs::create_directories("hidden");
    // The real folder moves away and a link owned by the other user takes its name, so the refusal
    // has to happen at the folder, before any file in it is opened.
    fs::rename("w/npc", "hidden/npc");
    ::chmod("hidden", 0700);
    plantLink(dir.path() / "hidden/npc", "w/npc", kNobody);
    // Read by the real path, which does not pass through the link.
    const auto before = folderBytes("hidden/npc");

    UlvResult r = runUlv({"creatures", "table", "w"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The whole error text is compared: one message for the folder and none for its files.
    EXPECT_EQ(r.err, "ulv: não foi possível ler w/npc/: link de outro usuário, não seguido\n");

    // A name that exists in the hidden folder, so that following the link would find a file to
    // change.
    const std::string name = before.begin()->first;
    WorkDir::write("t.json", json::array({{{"file", name}, {"name", name}, {"gold", 1}}}).dump());
    r = runUlv({"creatures", "apply", "t.json", "w"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ulv: não foi possível ler w/npc/: link de outro usuário, não seguido\n");

    // `check` reports the refused folder on standard output and must not name a file from inside
    // it.
    r = runUlv({"check", "w"});
    EXPECT_EQ(r.out.find(name), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("link de outro usuário, não seguido"), std::string::npos) << r.out;
    EXPECT_EQ(folderBytes("hidden/npc"), before);
}

TEST_F(CreaturesTable, AFileChangedSinceTheTableIsNotWrittenOverUnlessForced)
{
    ASSERT_EQ(runUlv({"creatures", "table", "w", "-o", "t.csv"}).status, 0);
    Table rows = parse(WorkDir::read("t.csv"));
    const std::size_t gold = column(rows, "gold");

    // The editor saves two creatures after the table was made.
    ulv::Creatures editor;
    ASSERT_GT(editor.scan("w/npc/"), 3);
    for (std::size_t r : {1u, 2u}) {
        ASSERT_TRUE(editor.load(rows[r][0]));
        editor.find(rows[r][0])->gold = 77;
    }
    int failures = 0;
    failures = editor.saveAll().notWritten();
    ASSERT_EQ(failures, 0);
    const auto saved = folderBytes("w/npc");

    // The admin edits the first of them and a third; the second row, left
    // as it was, would put back its old gold.
    Table edited = rows;
    edited[1][gold] = "5000";
    edited[3][gold] = "5000";
    WorkDir::write("e.csv", csv(edited));
    UlvResult r = runUlv({"creatures", "apply", "e.csv", "w"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ulv: e.csv:2: w/npc/" + rows[1][0] + " mudou desde a tabela\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ulv: e.csv:3: w/npc/" + rows[2][0] + " mudou desde a tabela\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(rows[3][0]), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ulv: nada foi gravado\n"), std::string::npos) << r.err;
    EXPECT_EQ(folderBytes("w/npc"), saved);

    r = runUlv({"creatures", "apply", "e.csv", "w", "--force"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("3 arquivos alterados, 0 criados\n"), std::string::npos) << r.out;
    for (std::size_t row : {1u, 2u, 3u})
        EXPECT_EQ(mobFromImage(WorkDir::read("w/npc/" + rows[row][0])).gold, std::stoi(edited[row][gold])) << row;

    // A table without the column is written as it says.
    for (auto& row : edited)
        row.pop_back();
    ASSERT_EQ(edited[0].back(), "resist[3]");
    edited[1][gold] = "6000";
    WorkDir::write("old.csv", csv(edited));
    r = runUlv({"creatures", "apply", "old.csv", "w"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(mobFromImage(WorkDir::read("w/npc/" + rows[1][0])).gold, 6000);
}

TEST_F(CreaturesTable, EveryRowIsCheckedBeforeAFileIsWrittenAndAllOrNoneIsWritten)
{
    Table rows = parse(runUlv({"creatures", "table", "w"}).out);
    const std::size_t gold = column(rows, "gold"), name = column(rows, "name"), version = column(rows, "version");
    const auto before = folderBytes("w/npc");

    // A name the file system refuses, after a row that changes its file.
    Table t{rows[0], rows[1], rows[2]};
    t[1][gold] = "1";
    t[2][0] = t[2][name] = std::string(300, 'a');
    t[2][version] = "";
    WorkDir::write("t.csv", csv(t));
    UlvResult r = runUlv({"creatures", "apply", "t.csv", "w"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ulv: t.csv:3: coluna file: '" + std::string(300, 'a') + "': nome longo demais\n"),
              std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ulv: nada foi gravado\n"), std::string::npos);
    EXPECT_EQ(folderBytes("w/npc"), before);

    // A new file that only its write finds it cannot make (the admin's own
    // link into a folder that is not there): none of the others is written,
    // not even one written in place (a file with a second hard link) before.
    fs::create_hard_link("w/npc/" + rows[1][0], "w/second-link");
    plantLink("../nowhere/Fantasma", "w/npc/Fantasma", ::geteuid());
    t[2][0] = "Fantasma";
    t[2][name] = "Fantasma";
    WorkDir::write("t.csv", csv(t));
    r = runUlv({"creatures", "apply", "t.csv", "w"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ulv: não foi possível gravar w/npc/Fantasma: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ulv: nada foi gravado\n"), std::string::npos) << r.err;
    fs::remove("w/npc/Fantasma");
    EXPECT_EQ(folderBytes("w/npc"), before) << "no old copy left either";
    EXPECT_EQ(WorkDir::read("w/second-link"), before.at(rows[1][0]));
}

namespace {

// The row of a table whose file cell is `file`.
const Table::value_type& rowOf(const Table& rows, const std::string& file)
{
    return *std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r[0] == file; });
}

} // namespace

TEST_F(CreaturesTable, TheVersionCellTellsAFileRemovedSinceTheTableFromANewOne)
{
    // Two files of the same bytes, so that one's version is the other's too.
    WorkDir::write("w/npc/Gemeo", creatureFile("Gemeo", Fill{3}));
    WorkDir::write("w/npc/Gemea", creatureFile("Gemeo", Fill{3}));
    const Table rows = parse(runUlv({"creatures", "table", "w"}).out);
    const std::size_t gold = column(rows, "gold"), name = column(rows, "name"), version = column(rows, "version");
    const std::string original = rows[1][0];
    ASSERT_EQ(rowOf(rows, "Gemeo")[version], rowOf(rows, "Gemea")[version]);
    fs::copy("w/npc", "first");

    struct Case {
        const char* what;
        std::function<void(Table&)> edit; // of a table of the header and the rows of Gemeo, Gemea and one other
        std::function<void()> meanwhile;  // what changes in the folder after the table
        std::string refusal;              // empty: written
        std::string forced;               // the warning --force gives (empty: none)
        std::string wrote;                // the file a write makes (empty: none checked)
    };
    const Case cases[] = {
        {"a row whose file was removed, with another row of its version", [&](Table& t) { t[1][gold] = "9"; },
         [] { fs::remove("w/npc/Gemeo"); }, "ulv: t.csv:2: w/npc/Gemeo foi removido desde a tabela\n",
         "ulv: aviso: t.csv:2: w/npc/Gemeo foi removido desde a tabela (--force: criado de novo)\n", "Gemeo"},
        {"a row copied with its version kept", [&](Table& t) { t[3][0] = t[3][name] = "Copia"; }, [] {},
         "ulv: t.csv:4: w/npc/Copia foi removido desde a tabela\n",
         "ulv: aviso: t.csv:4: w/npc/Copia foi removido desde a tabela (--force: criado de novo)\n", "Copia"},
        {"a row copied with its version left empty",
         [&](Table& t) { t[3][0] = t[3][name] = "Copia", t[3][version] = ""; }, [] {}, "", "", "Copia"},
        {"a row without a version for a file that is there", [&](Table& t) { t[2][gold] = "9", t[2][version] = ""; },
         [] {}, "ulv: t.csv:3: w/npc/Gemea já existe; uma linha com a coluna version vazia cria um arquivo novo\n",
         "ulv: aviso: t.csv:3: w/npc/Gemea já existe; uma linha com a coluna version vazia cria um arquivo novo "
         "(--force: gravado por cima)\n",
         "Gemea"},
        {"an unedited row without a version", [&](Table& t) { t[2][version] = ""; }, [] {}, "", "", ""},
    };
    for (const auto& c : cases) {
        for (const bool force : {false, true}) {
            fs::remove_all("w/npc");
            fs::copy("first", "w/npc");
            Table t{rows[0], rowOf(rows, "Gemeo"), rowOf(rows, "Gemea"), rowOf(rows, original)};
            c.edit(t);
            WorkDir::write("t.csv", csv(t));
            c.meanwhile();
            const auto before = folderBytes("w/npc");
            std::vector<std::string> args{"creatures", "apply", "t.csv", "w"};
            if (force)
                args.push_back("--force");
            UlvResult r = runUlv(args);
            const bool refused = !c.refusal.empty() && !(force && !c.forced.empty());
            EXPECT_EQ(r.status, refused ? 1 : 0) << c.what << (force ? " --force" : "") << "\n" << r.err;
            if (refused) {
                EXPECT_NE(r.err.find(c.refusal), std::string::npos) << c.what << "\n" << r.err;
                EXPECT_NE(r.err.find("ulv: nada foi gravado\n"), std::string::npos) << c.what;
                EXPECT_TRUE(folderBytes("w/npc") == before) << c.what;
                continue;
            }
            EXPECT_EQ(r.err, force ? c.forced : "") << c.what;
            if (!c.wrote.empty()) {
                EXPECT_TRUE(fs::exists("w/npc/" + c.wrote)) << c.what;
            }
        }
    }
}

TEST_F(CreaturesTable, TwoRowsReachingOneFileAreBothRefused)
{
    const Table rows = parse(runUlv({"creatures", "table", "w"}).out);
    const std::size_t gold = column(rows, "gold");
    // The admin's own link and a hard link: other names of rows[1]'s file.
    plantLink(rows[1][0], "w/npc/Apelido", ::geteuid());
    fs::create_hard_link("w/npc/" + rows[1][0], "w/npc/Gemeo");
    struct Case {
        std::string other; // the second row's file
        std::string message;
    };
    const Case cases[] = {
        {rows[1][0], "ulv: t.csv:3: coluna file: '" + rows[1][0] + "' já aparece numa linha anterior (t.csv:2)\n"},
        {"Apelido", "ulv: t.csv:3: w/npc/Apelido é o mesmo arquivo que w/npc/" + rows[1][0] +
                        " (t.csv:2): as duas linhas o gravariam\n"},
        {"Gemeo", "ulv: t.csv:3: w/npc/Gemeo é o mesmo arquivo que w/npc/" + rows[1][0] +
                      " (t.csv:2): as duas linhas o gravariam\n"},
    };
    const std::string image = WorkDir::read("w/npc/" + rows[1][0]);
    for (const auto& c : cases) {
        Table t{rows[0], rows[1], rows[1], rows[3]};
        t[1][gold] = "111";
        t[2][0] = c.other;
        t[2][gold] = "222";
        t[3][gold] = "333";
        WorkDir::write("t.csv", csv(t));
        const auto before = folderBytes("w/npc");
        UlvResult r = runUlv({"creatures", "apply", "t.csv", "w"});
        EXPECT_EQ(r.status, 1) << c.other;
        EXPECT_EQ(r.err, c.message + "ulv: nada foi gravado\n") << c.other;
        EXPECT_EQ(folderBytes("w/npc"), before) << c.other;

        // With --partial both rows stay out; the other is written.
        r = runUlv({"creatures", "apply", "t.csv", "w", "--partial"});
        EXPECT_EQ(r.status, 1) << c.other;
        EXPECT_EQ(r.err, c.message + "ulv: 2 linhas recusadas (--partial: as outras seguem): t.csv:2, t.csv:3\n");
        EXPECT_EQ(r.out,
                  "w/npc/" + rows[3][0] + ": gold " + rows[3][gold] + " → 333\n1 arquivos alterados, 0 criados\n");
        EXPECT_EQ(WorkDir::read("w/npc/" + rows[1][0]), image) << c.other;
        EXPECT_EQ(mobFromImage(WorkDir::read("w/npc/" + rows[3][0])).gold, 333);
        ASSERT_EQ(runUlv({"creatures", "apply", "-", "w", "--force"}, csv({rows[0], rows[3]})).status, 0);
    }

    // A link whose row changes nothing takes nothing from the row that does.
    Table t{rows[0], rows[1], rows[1]};
    t[1][gold] = "111";
    t[2][0] = "Apelido";
    UlvResult r = runUlv({"creatures", "apply", "-", "w"}, csv(t));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(mobFromImage(WorkDir::read("w/npc/Apelido")).gold, 111);
}

TEST_F(CreaturesTable, PartialWritesTheRowsWithoutAProblemAndNamesEveryOther)
{
    const Table rows = parse(runUlv({"creatures", "table", "w"}).out);
    const std::size_t gold = column(rows, "gold"), version = column(rows, "version");
    Table t{rows[0], rows[1], rows[2], rows[3], rows[4], rows[5]};
    t[1][gold] = "muito";                 // no number
    t[2][gold] = "12";                    // fine
    t[3][0] = "a/b";                      // no file name
    t[4][gold] = "14";                    // its file changed since the table
    t[5][0] = "Nova", t[5][version] = ""; // a new file
    WorkDir::write("t.csv", csv(t));
    WorkDir::write("w/npc/" + rows[4][0], creatureFile(rows[4][0], Fill{4}));
    const auto before = folderBytes("w/npc");
    const std::string problems = "ulv: a tabela é de antes dessas mudanças: faça outra, ou use --force para gravar "
                                 "por cima\n"
                                 "ulv: t.csv:2: coluna gold: 'muito' não é um número inteiro de -2147483648 a "
                                 "2147483647\n"
                                 "ulv: t.csv:4: coluna file: 'a/b' não pode ser o nome de um arquivo em npc/\n"
                                 "ulv: t.csv:5: w/npc/" +
                                 rows[4][0] + " mudou desde a tabela\n";

    UlvResult r = runUlv({"creatures", "apply", "t.csv", "w"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, problems + "ulv: nada foi gravado\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(folderBytes("w/npc"), before);

    const std::string leftOut = "ulv: 3 linhas recusadas (--partial: as outras seguem): t.csv:2, t.csv:4, t.csv:5\n";
    const std::string shown = "w/npc/" + rows[2][0] + ": gold " + rows[2][gold] + " → 12\nw/npc/Nova: criado\n";
    r = runUlv({"creatures", "apply", "t.csv", "w", "--partial", "--dry-run"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, problems + leftOut);
    EXPECT_EQ(r.out, shown + "1 arquivos alterados, 1 criados (--dry-run: nada foi gravado)\n");
    EXPECT_EQ(folderBytes("w/npc"), before);

    r = runUlv({"creatures", "apply", "t.csv", "w", "--partial"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, problems + leftOut);
    EXPECT_EQ(r.out, shown + "1 arquivos alterados, 1 criados\n");
    auto after = folderBytes("w/npc");
    EXPECT_EQ(mobFromImage(after.at(rows[2][0])).gold, 12);
    EXPECT_TRUE(after.count("Nova"));
    after.erase("Nova");
    after.erase(rows[2][0]);
    auto untouched = before;
    untouched.erase(rows[2][0]);
    EXPECT_EQ(after, untouched);

    // --force takes the changed file among the rows written.
    r = runUlv({"creatures", "apply", "t.csv", "w", "--partial", "--force", "--dry-run"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ulv: 2 linhas recusadas (--partial: as outras seguem): t.csv:2, t.csv:4\n"),
              std::string::npos)
        << r.err;

    // A table with a fault of its own is refused whole.
    t[0].push_back("colour");
    for (std::size_t row = 1; row < t.size(); ++row)
        t[row].push_back("1");
    WorkDir::write("t.csv", csv(t));
    r = runUlv({"creatures", "apply", "t.csv", "w", "--partial"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ulv: nada foi gravado\n"), std::string::npos) << r.err;
}

TEST_F(CreaturesTable, AnUneditedTableAppliesOverNamesNoRowCouldWrite)
{
    // Files another program made: a control byte in a file's name, and in
    // a record's name field.
    WorkDir::write("w/npc/Sino\x07", creatureFile("Sino\x07", Fill{5}));
    WorkDir::write("w/npc/Eco", creatureFile("E\x1b[2Jco", Fill{6}));
    for (const bool json : {false, true}) {
        std::vector<std::string> args{"creatures", "table", "w", "-o", "t"};
        if (json)
            args.push_back("--json");
        ASSERT_EQ(runUlv(args).status, 0);
        const auto before = folderBytes("w/npc");
        UlvResult r = runUlv({"creatures", "apply", "t", "w"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "0 arquivos alterados, 0 criados\n");
        EXPECT_EQ(folderBytes("w/npc"), before);
    }
    // An edit of either is refused by itself.
    const Table rows = parse(runUlv({"creatures", "table", "w"}).out);
    const std::size_t gold = column(rows, "gold");
    Table t{rows[0], rowOf(rows, "Sino\x07"), rowOf(rows, "Eco"), rows[1]};
    t[1][gold] = t[2][gold] = t[3][gold] = "1";
    UlvResult r = runUlv({"creatures", "apply", "-", "w", "--partial"}, csv(t));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ulv: -:2: coluna file: 'Sino\\x07' não pode ser o nome de um arquivo em npc/\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("ulv: -:3: coluna name: 'E\\x1b[2Jco' não pode ser o nome de uma criatura"), std::string::npos)
        << r.err;
    EXPECT_EQ(mobFromImage(WorkDir::read("w/npc/" + rows[1][0])).gold, 1);
    EXPECT_NE(mobFromImage(WorkDir::read("w/npc/Eco")).gold, 1);
}

TEST_F(SharedFolder, SwappingTheCreatureFolderMidApplySendsNoWriteElsewhere)
{
    // The game server's user owns the folder and swaps npc/ with a copy of
    // it, over and over, while root applies a table to five files.
    fs::copy("w/npc", "w/other");
    for (const char* path : {"w", "w/npc", "w/other"})
        ASSERT_EQ(::chown(path, kNobody, kNogroup), 0);
    // An open handle stays with its folder when the names are exchanged, so the test can tell the
    // two folders apart whichever is called npc at the moment.
    const int first = ::open("w/npc", O_RDONLY | O_DIRECTORY), second = ::open("w/other", O_RDONLY | O_DIRECTORY);
    Table rows = parse(runUlv({"creatures", "table", "w"}).out);
    const std::size_t gold = column(rows, "gold");
    const pid_t attacker = ::fork();
    if (attacker == 0) {
        // The groups are dropped before the user id, because the process may no longer change them
        // once it has stopped being root.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(2);
        // The exchange is atomic, so both names exist at any moment and just change places. The
        // loop runs until the parent kills the child.
        for (;;)
            ::renameat2(AT_FDCWD, "w/npc", AT_FDCWD, "w/other", RENAME_EXCHANGE);
    }
    ASSERT_GT(attacker, 0);
    // The files written in one folder, read through its own handle.
    auto written = [&](int folder, int value) {
        int count = 0;
        for (std::size_t row = 1; row <= 5; ++row) {
            ulv::Mob mob;
            const int fd = ::openat(folder, rows[row][0].c_str(), O_RDONLY);
            // Counts a file when it opens, a whole record can be read and its gold is the given
            // value; one that fails to open counts as not written.
            count += fd >= 0 && ::read(fd, &mob, sizeof mob) == sizeof mob && mob.gold == value;
            if (fd >= 0)
                ::close(fd);
        }
        return count;
    };
    for (int round = 1; round <= 20; ++round) {
        Table t{rows[0]};
        for (std::size_t row = 1; row <= 5; ++row) {
            t.push_back(rows[row]);
            // The value differs from round to round, from 100001 to 100020, so files written in an
            // earlier round are not counted again.
            t.back()[gold] = std::to_string(100000 + round);
            t.back().pop_back(); // no version: each round writes over the last
        }
        // The header loses its version column too, to match the rows.
        t[0].pop_back();
        WorkDir::write("t.csv", csv(t));
        UlvResult r = runUlv({"creatures", "apply", "t.csv", "w"});
        const int inFirst = written(first, 100000 + round), inSecond = written(second, 100000 + round);
        // A successful run must put its five files in one folder, whichever it had opened, and
        // none in the other. A split such as 3 and 2 would mean that the path was looked up again
        // between two writes.
        EXPECT_TRUE((inFirst == 5 && inSecond == 0) || (inFirst == 0 && inSecond == 5) || r.status != 0)
            << "round " << round << ": " << inFirst << " and " << inSecond << "\n" << r.err;
        // A failed run may leave none of the five changed, but not some of them.
        EXPECT_TRUE(inFirst + inSecond == 5 || (r.status != 0 && inFirst + inSecond == 0)) << r.err;
    }
    ::kill(attacker, SIGKILL);
    ::waitpid(attacker, nullptr, 0);
    ::close(first);
    ::close(second);
}

TEST_F(CreaturesTable, NamesWithControlBytesSlashesOrDotsAreRefusedAndShownEscaped)
{
    WorkDir::write("w/npc/Evil\nName", creatureFile("Evil\nName", Fill{1}));
    Table rows = parse(runUlv({"creatures", "table", "w"}).out);
    ASSERT_EQ(rowsOf(rows, "Evil\nName"), 1u);
    const std::size_t name = column(rows, "name");
    const std::size_t evil = static_cast<std::size_t>(
        std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r[0] == "Evil\nName"; }) - rows.begin());
    // Its row as the table gave it changes nothing and is passed over; an
    // edit of it is refused.
    WorkDir::write("t.csv", csv({rows[0], rows[evil]}));
    UlvResult r = runUlv({"creatures", "apply", "t.csv", "w"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0 arquivos alterados, 0 criados\n");
    Table edited{rows[0], rows[evil]};
    edited[1][column(rows, "gold")] = "1";
    WorkDir::write("t.csv", csv(edited));
    r = runUlv({"creatures", "apply", "t.csv", "w"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ulv: t.csv:2: coluna file: 'Evil\\nName' não pode ser o nome de um arquivo em npc/\n"),
              std::string::npos) << r.err;
    fs::remove("w/npc/Evil\nName");

    const auto before = folderBytes("w/npc");
    for (const std::string bad : {"a\nb", "Mau\x1b[31m", "../../etc", "a/b", "a\\b", ".", "..", "x\x7f"}) {
        Table t{rows[0], rows[1]};
        t[1][name] = bad;
        WorkDir::write("t.csv", csv(t));
        r = runUlv({"creatures", "apply", "t.csv", "w", "--dry-run"});
        EXPECT_EQ(r.status, 1) << bad;
        EXPECT_NE(r.err.find("ulv: t.csv:2: coluna name: '"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find_first_of(std::string("\x1b\x7f", 2)), std::string::npos) << "raw control bytes";
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(folderBytes("w/npc"), before);
}

TEST_F(SharedFolder, ApplyWaitsForAnotherWritersLockAtMostTheSecondsGiven)
{
    Table rows = parse(runUlv({"creatures", "table", "w"}).out);
    Table t{rows[0], rows[1]};
    t[1][column(rows, "gold")] = "4321";
    WorkDir::write("t.csv", csv(t));
    const auto before = folderBytes("w/npc");
    ::chmod(dir.path().c_str(), 0755);

    // The game server's user holds the working folder's lock (flock needs
    // only read access) for `seconds`; the child says when it holds it.
    auto holdLock = [](double seconds) {
        // The pipe tells the parent when the lock is held; without it the command could run before
        // the child has locked the folder.
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t holder = ::fork();
        if (holder == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
                ::setresuid(kNobody, kNobody, kNobody) != 0)
                ::_exit(2);
            // The lock belongs to this open handle and is released when the child exits or is
            // killed.
            const int fd = ::open("w", O_RDONLY | O_DIRECTORY);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(3);
            (void)!::write(ready[1], "x", 1);
            ::usleep(static_cast<useconds_t>(seconds * 1e6));
            ::_exit(0);
        }
        char c = 0;
        ::close(ready[1]);
        // Waits for the child's byte. The parent has closed its own writing end, so if the child
        // ends early the read returns 0 and the check fails instead of hanging.
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        return holder;
    };

    // Held far longer than the half second the command may wait, so it has to give up and name the
    // user and process that hold the lock.
    pid_t holder = holdLock(30);
    UlvResult r = runUlv({"creatures", "apply", "t.csv", "w", "--wait", "0.5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ulv: não foi possível gravar em w/npc/: a pasta continua travada por usuário nobody, "
                         "processo " + std::to_string(holder)),
              std::string::npos) << r.err;
    EXPECT_EQ(folderBytes("w/npc"), before);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);

    // A lock let go within the wait: the table is written.
    holder = holdLock(0.3);
    // The lock is released after about 0.3 seconds, well inside the 10 allowed.
    r = runUlv({"creatures", "apply", "t.csv", "w", "--wait", "10"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(mobFromImage(WorkDir::read("w/npc/" + rows[1][0])).gold, 4321);
    ::waitpid(holder, nullptr, 0);

    r = runUlv({"creatures", "apply", "t.csv", "w", "--wait", "-1"});
    // A negative wait is a mistake in the command line, which gives status 2, where a refused
    // apply gives 1.
    EXPECT_EQ(r.status, 2);
}

namespace {

// Names a spreadsheet would take for a formula, a number, a date or a truth
// value, and two it keeps as they are.
const std::vector<std::string> kTrickyNames = {
    "=1+2", "-2+3", "+1+1", "@SUM(1)", "=HYPERLINK(\"x\")", "'quoted", "0123", "1e5", "Jan 3", "TRUE", "-5", "Plain"};

bool have(const std::string& program)
{
    // `command -v` succeeds when the shell can find the program.
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Opens a CSV table in a spreadsheet program and saves it back as CSV, by
// way of its own format (.ods), as a user who opens and saves it does.
bool throughSpreadsheet(const std::string& program, const std::string& from, const std::string& to)
{
    fs::create_directories("sheet");
    std::string commands;
    if (program == "ssconvert") {
        commands = "ssconvert " + from + " sheet/t.ods && ssconvert sheet/t.ods " + to;
    } else {
        // A profile inside the working folder keeps the conversion apart from the user's own
        // settings and from an office program already running.
        const std::string profile = "-env:UserInstallation=file://" + (fs::current_path() / "sheet/profile").string();
        // The converter names its output after its input, so the table goes through sheet/t.csv,
        // sheet/t.ods and sheet/t.csv again. The first copy is deleted in between, so that a
        // conversion that wrote nothing is not mistaken for a result.
        commands = "cp " + from + " sheet/t.csv && soffice " + profile +
                   " --headless --convert-to ods --outdir sheet sheet/t.csv && rm sheet/t.csv && soffice " + profile +
                   " --headless --convert-to csv --outdir sheet sheet/t.ods && mv sheet/t.csv " + to;
    }
    // The parentheses make the redirection cover the whole chain, and the && between the steps
    // makes a failure in one of them the result.
    return std::system(("(" + commands + ") >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

TEST_F(CreaturesTable, ATableKeepsThroughASpreadsheetAndFormulaNamesStayTexts)
{
    for (const auto& name : kTrickyNames)
        WorkDir::write("w/npc/" + name, creatureFile(name, Random{7}));
    const std::string unchanged = "0 arquivos alterados, 0 criados (--dry-run: nada foi gravado)\n";
    for (bool raw : {false, true}) {
        std::vector<std::string> args{"creatures", "table", "w", "-o", "t.csv"};
        if (raw)
            args.push_back("--raw");
        ASSERT_EQ(runUlv(args).status, 0);
        const std::string text = WorkDir::read("t.csv");
        Table rows = parse(text);
        // The apostrophe makes a spreadsheet keep the cell as text. A name that itself starts with
        // an apostrophe gets a second one, so that taking one off gives the name back.
        EXPECT_EQ(rowsOf(rows, "'=1+2"), 1u) << "written after an apostrophe";
        EXPECT_EQ(rowsOf(rows, "'=HYPERLINK(\"x\")"), 1u);
        EXPECT_EQ(rowsOf(rows, "''quoted"), 1u);
        EXPECT_EQ(rowsOf(rows, "-5"), 1u) << "a plain number as it is";
        EXPECT_EQ(rowsOf(rows, "Plain"), 1u);
        // The column's index lies inside the header exactly when --raw was given.
        EXPECT_EQ(column(rows, "unused18") < rows[0].size(), raw);

        // Read back as written, and as a spreadsheet that dropped the
        // escapes and the leading zeros of hex cells gives it.
        UlvResult r = runUlv({"creatures", "apply", "t.csv", "w", "--dry-run"});
        EXPECT_EQ(r.out, unchanged) << r.err;
        for (auto& row : rows)
            for (std::size_t c = 0; c < row.size(); ++c) {
                std::string& cell = row[c];
                // "'=1+2" becomes "=1+2" and "''quoted" becomes "'quoted", as if the spreadsheet
                // had taken the escape for its own. Applying the table must still find the same
                // files.
                if (cell.starts_with('\''))
                    cell.erase(0, 1);
                // A hex cell made of digits alone may come back as a number: "0012" turns into
                // "12". In "0000" no other digit is found, and the minimum keeps one zero.
                if (rows[0][c].starts_with("unused") && std::all_of(cell.begin(), cell.end(), ::isdigit))
                    cell.erase(0, std::min(cell.find_first_not_of('0'), cell.size() - 1));
            }
        WorkDir::write("bare.csv", csv(rows));
        r = runUlv({"creatures", "apply", "bare.csv", "w", "--dry-run"});
        EXPECT_EQ(r.out, unchanged) << r.err;

        for (const std::string program : {"ssconvert", "soffice"}) {
            // A program that is not installed is passed over, so the checks above count on their
            // own.
            if (!have(program))
                continue;
            ASSERT_TRUE(throughSpreadsheet(program, "t.csv", "back.csv")) << program;
            r = runUlv({"creatures", "apply", "back.csv", "w", "--dry-run"});
            EXPECT_EQ(r.status, 0) << program << "\n" << r.err.substr(0, 2000);
            EXPECT_EQ(r.out, unchanged) << program;
            // The formulas were kept as texts: the sheet shows them, not their results.
            const Table back = parse(WorkDir::read("back.csv"));
            // Either form is accepted, since programs differ in whether they keep the apostrophe.
            // A row named "3" would mean that the formula was calculated.
            EXPECT_EQ(rowsOf(back, "=1+2") + rowsOf(back, "'=1+2"), 1u) << program;
            EXPECT_EQ(rowsOf(back, "3"), 0u) << program;
        }
    }
    // Asked at the end, so that the other checks have run by the time the test is marked as
    // skipped.
    if (!have("ssconvert"))
        GTEST_SKIP() << "gnumeric's ssconvert is not installed: the spreadsheet's round trip was not made";
}

namespace {

// A table split at `separator`, quotes as RFC 4180 has them.
Table parseWith(const std::string& text, char separator)
{
    std::string swapped = text;
    // Through a byte no cell holds: the reader above splits at commas.
    for (char& c : swapped)
        c = c == separator ? '\x1f' : c == ',' ? '\x1e' : c;
    for (char& c : swapped)
        c = c == '\x1f' ? ',' : c;
    Table rows = parse(swapped);
    for (auto& row : rows)
        for (auto& cell : row)
            for (char& c : cell)
                c = c == ',' ? separator : c == '\x1e' ? ',' : c;
    return rows;
}

// The environment in which a program runs in Brazilian Portuguese: the
// system's pt_BR.UTF-8 when it has one, otherwise one made here by localedef
// (from the `locales` package) into a folder of the test's own; empty, with
// the reason, when neither can be had.
std::string portugueseLocale(std::string& why)
{
    const std::string folder = (fs::current_path() / "locale").string();
    fs::create_directories(folder);
    if (std::system(("localedef -i pt_BR -f UTF-8 " + folder + "/pt_BR.UTF-8 >/dev/null 2>&1").c_str()) == 0)
        return "LOCPATH=" + folder + " LC_ALL=pt_BR.UTF-8 LANG=pt_BR.UTF-8 ";
    if (std::system("locale -a 2>/dev/null | grep -qix 'pt_BR.utf-\\?8'") == 0)
        return "LC_ALL=pt_BR.UTF-8 LANG=pt_BR.UTF-8 ";
    why = "no pt_BR.UTF-8 locale, and localedef could not make one (the locales package)";
    return "";
}

// Through a spreadsheet program running in `environment`, as a Brazilian
// user opens and saves a table: gnumeric reads and writes a ',' table (it
// splits CSV at commas only), LibreOffice a ';' table, the separator its
// Portuguese CSV dialog offers.
bool throughSpreadsheetIn(const std::string& environment, const std::string& program, const std::string& from,
                          const std::string& to)
{
    fs::create_directories("sheet");
    std::string commands;
    if (program == "ssconvert") {
        commands = environment + "ssconvert " + from + " sheet/t.ods && " + environment + "ssconvert sheet/t.ods " + to;
    } else {
        const std::string soffice = environment + "soffice -env:UserInstallation=file://" +
                                    (fs::current_path() / "sheet/profile").string() + " --headless ";
        commands =
            "cp " + from + " sheet/t.csv && " + soffice +
            "--infilter=CSV:59,34,76,1 --convert-to ods --outdir sheet sheet/t.csv && rm sheet/t.csv && " + soffice +
            "--convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1' --outdir sheet sheet/t.ods && mv sheet/t.csv " +
            to;
    }
    return std::system(("(" + commands + ") >/dev/null 2>&1").c_str()) == 0;
}

// Names a spreadsheet in pt_BR reads as dates (Portuguese months, full or
// abbreviated, in any case) or numbers (a decimal comma), as the files' code
// page holds them; and names like them that it keeps as texts.
struct SheetName {
    std::string name; // in Windows-1252
    bool escaped;
};
const std::vector<SheetName> kPortugueseNames = {
    {"Set-1", true},        {"dez 3", true},  {"janeiro 5", true}, {"MAR\xc7O 2", true}, {"mar\xe7o 7", true},
    {"Fev-10", true},       {"Out.4", true},  {"mai 2024", true},  {"ABR 3", true},      {"1,5", true},
    {"-1,5", true},         {"Setor", false}, {"Novato", false},   {"Dezena", false},    {"Maior", false},
    {"Junho_Velho", false}, {"a;b", false},
};

} // namespace

// A ';' table, as a Portuguese spreadsheet saves one, is told by its header
// and read as the ',' table is; --sep ';' writes one. Both escape the names a
// spreadsheet in pt_BR would take for dates or numbers, and a table goes
// through gnumeric and LibreOffice running in pt_BR.UTF-8 with no change.
TEST_F(CreaturesTable, ASemicolonTableKeepsThroughAPortugueseSpreadsheet)
{
    for (const auto& n : kPortugueseNames)
        WorkDir::write("w/npc/" + n.name, creatureFile(n.name, Random{11}));
    const std::string unchanged = "0 arquivos alterados, 0 criados (--dry-run: nada foi gravado)\n";
    ASSERT_EQ(runUlv({"creatures", "table", "w", "-o", "comma.csv"}).status, 0);
    UlvResult r = runUlv({"creatures", "table", "w", "-o", "semi.csv", "--sep", ";"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string comma = WorkDir::read("comma.csv"), semi = WorkDir::read("semi.csv");
    std::string header = comma.substr(0, comma.find("\r\n"));
    std::replace(header.begin(), header.end(), ',', ';');
    EXPECT_TRUE(semi.starts_with(header + "\r\n"));
    const Table commaRows = parse(comma), semiRows = parseWith(semi, ';');
    EXPECT_EQ(commaRows, semiRows) << "the same cells, only the separator differs";
    for (const auto& n : kPortugueseNames) {
        const std::string shown = ulv::cp1252ToUtf8(n.name);
        EXPECT_EQ(rowsOf(semiRows, n.escaped ? "'" + shown : shown), 1u) << shown;
    }
    EXPECT_NE(semi.find("\r\n\"a;b\";\"a;b\";"), std::string::npos) << "a cell holding the separator is quoted";
    EXPECT_NE(comma.find("\r\na;b,a;b,"), std::string::npos);
    EXPECT_EQ(runUlv({"creatures", "table", "w", "--json", "--sep", ";"}).status, 2);
    EXPECT_EQ(runUlv({"creatures", "table", "w", "--sep", "|"}).status, 2);

    for (const char* table : {"comma.csv", "semi.csv"}) {
        r = runUlv({"creatures", "apply", table, "w", "--dry-run"});
        EXPECT_EQ(r.out, unchanged) << table << "\n" << r.err.substr(0, 2000);
    }
    // An edit in a ';' table is written; a cell that names no column is
    // said as one, not the whole header.
    Table edited = semiRows;
    const std::size_t gold = column(edited, "gold");
    edited[1][gold] = "4321";
    std::string text;
    for (const auto& row : edited) {
        for (std::size_t i = 0; i < row.size(); ++i)
            text += (i ? ";" : "") + (row[i].find(';') == std::string::npos ? row[i] : "\"" + row[i] + "\"");
        text += "\r\n";
    }
    WorkDir::write("edited.csv", text);
    r = runUlv({"creatures", "apply", "edited.csv", "w"});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    const std::string file = edited[1][0].starts_with('\'') ? edited[1][0].substr(1) : edited[1][0];
    EXPECT_EQ(mobFromImage(WorkDir::read("w/npc/" + ulv::utf8ToCp1252(file))).gold, 4321) << file;
    WorkDir::write("unknown.csv", "file;name;ouro\r\nRato;Rato;5\r\n");
    r = runUlv({"creatures", "apply", "unknown.csv", "w", "--dry-run"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ulv: unknown.csv: coluna 3 'ouro': coluna desconhecida\nulv: nada foi gravado\n");
    ASSERT_EQ(runUlv({"creatures", "table", "w", "-o", "semi.csv", "--sep", ";"}).status, 0);
    ASSERT_EQ(runUlv({"creatures", "table", "w", "-o", "comma.csv"}).status, 0);

    std::string why;
    const std::string portuguese = portugueseLocale(why);
    if (portuguese.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(have("ssconvert")) << "gnumeric's ssconvert is not installed (scripts/deps.sh installs it)";
    // The locale took: gnumeric in pt_BR reads an unescaped "Set-1" as a date.
    WorkDir::write("canary.csv", "a,b\r\nSet-1,dez 3\r\n");
    ASSERT_TRUE(throughSpreadsheetIn(portuguese, "ssconvert", "canary.csv", "canary-back.csv"));
    ASSERT_EQ(WorkDir::read("canary-back.csv").find("Set-1"), std::string::npos)
        << "gnumeric did not run in pt_BR: " << WorkDir::read("canary-back.csv");

    ASSERT_TRUE(throughSpreadsheetIn(portuguese, "ssconvert", "comma.csv", "back.csv"));
    r = runUlv({"creatures", "apply", "back.csv", "w", "--dry-run"});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_EQ(r.out, unchanged);
    if (!have("soffice"))
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the ';' table's round trip through it was not made";
    ASSERT_TRUE(throughSpreadsheetIn(portuguese, "soffice", "semi.csv", "back.csv"));
    r = runUlv({"creatures", "apply", "back.csv", "w", "--dry-run"});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_EQ(r.out, unchanged);
}

// A file named in UTF-8 on disk (a folder filled on another system) whose
// name field holds the same name in the code page: the table shows it once,
// as it is, apply finds it again and changes nothing, and check takes the
// two for the same name.
TEST_F(CreaturesTable, AUtf8FileNameIsShownOnceAndIsTheFieldsName)
{
    WorkDir::write("w/npc/A\xc3\xa7\xc3\xa3o", creatureFile("A\xe7\xe3o", Random{3}));
    WorkDir::write("w/npc/Cora\xe7\xe3o", creatureFile("Cora\xe7\xe3o", Random{4}));
    ASSERT_EQ(runUlv({"creatures", "table", "w", "-o", "t.csv"}).status, 0);
    const Table rows = parse(WorkDir::read("t.csv"));
    for (const std::string name : {"Ação", "Coração"}) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r[0] == name; });
        ASSERT_NE(row, rows.end()) << name;
        EXPECT_EQ((*row)[1], name);
    }
    EXPECT_EQ(WorkDir::read("t.csv").find("Ã"), std::string::npos);
    const json records = json::parse(runUlv({"creatures", "table", "w", "--json"}).out);
    EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const json& r) { return r["file"] == "Ação"; }), 1);
    UlvResult r = runUlv({"creatures", "apply", "t.csv", "w", "--dry-run"});
    EXPECT_EQ(r.out, "0 arquivos alterados, 0 criados (--dry-run: nada foi gravado)\n") << r.err;

    // An edit reaches the UTF-8 file, and no second file in the code page is made.
    Table edited = rows;
    const auto row = std::find_if(edited.begin(), edited.end(), [](const auto& r) { return r[0] == "Ação"; });
    (*row)[column(edited, "gold")] = "777";
    WorkDir::write("edited.csv", csv(edited));
    r = runUlv({"creatures", "apply", "edited.csv", "w"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(mobFromImage(WorkDir::read("w/npc/A\xc3\xa7\xc3\xa3o")).gold, 777);
    EXPECT_FALSE(fs::exists("w/npc/A\xe7\xe3o"));

    const json check = json::parse(runUlv({"check", "w", "--json"}).out);
    for (const auto& finding : check["findings"])
        EXPECT_NE(finding["kind"], "creature-name") << finding["message"];
}

TEST_F(CreaturesTable, AByteOrderMarkIsReadAndWrittenOnRequest)
{
    ASSERT_EQ(runUlv({"creatures", "table", "w", "-o", "t.csv"}).status, 0);
    EXPECT_FALSE(WorkDir::read("t.csv").starts_with("\xef\xbb\xbf"));
    ASSERT_EQ(runUlv({"creatures", "table", "w", "-o", "bom.csv", "--bom"}).status, 0);
    // The three bytes of the UTF-8 mark are the whole difference between the two files.
    EXPECT_EQ(WorkDir::read("bom.csv"), "\xef\xbb\xbf" + WorkDir::read("t.csv"));
    UlvResult r = runUlv({"creatures", "apply", "bom.csv", "w"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The mark must be removed before the header is read, or the first column would not be
    // recognised as "file".
    EXPECT_EQ(r.out, "0 arquivos alterados, 0 criados\n");
    // The option belongs to the CSV form; together with --json it is a usage error.
    EXPECT_EQ(runUlv({"creatures", "table", "w", "--json", "--bom"}).status, 2);
}

TEST_F(SharedFolder, ShowAndPackFollowNoLinkOfAnotherUser)
{
    WorkDir::write("secret/root-only", creatureFile("Zz", Fill{'s'}));
    ::chmod("secret/root-only", 0600);
    const std::string secret = WorkDir::read("secret/root-only");
    // Two links to one root-only file, so that both kinds of pack below have a target they must
    // refuse.
    plantLink(dir.path() / "secret/root-only", "w/npc/Zz", kNobody);
    plantLink(dir.path() / "secret/root-only", "w/lista.csv", kNobody);

    UlvResult r = runUlv({"creature", "show", "w/npc/Zz"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ulv: não foi possível ler w/npc/Zz: link de outro usuário, não seguido\n");

    const auto files = folderBytes("w/npc");
    // A valid document of a generated creature, so that the link is the one reason for the pack to
    // fail. The empty item list serves the same purpose.
    WorkDir::write("c.json", runUlv({"creature", "show", "w/npc/" + std::next(files.begin())->first, "--json"}).out);
    WorkDir::write("i.json", R"({"items": []})");
    for (const std::vector<std::string>& pack : {std::vector<std::string>{"creature", "pack", "c.json", "w/npc/Zz"},
                                                 std::vector<std::string>{"items", "pack", "i.json", "w/lista.csv"}}) {
        r = runUlv(pack);
        EXPECT_EQ(r.status, 1) << pack[0];
        // The start of the message differs between the two commands, so just the common reason is
        // compared.
        EXPECT_NE(r.err.find(": link de outro usuário, não seguido\n"), std::string::npos) << r.err;
    }
    // Neither pack may change the file behind the links, nor put a new file in place of the
    // creature's link.
    EXPECT_EQ(WorkDir::read("secret/root-only"), secret);
    EXPECT_TRUE(fs::is_symlink("w/npc/Zz"));
}

TEST_F(CreaturesTable, FilesInPlaceWhoseFolderFlushFailedAreReportedAsWrittenWithTheWarning)
{
    ASSERT_EQ(runUlv({"creatures", "table", "w", "-o", "t.csv"}).status, 0);
    Table rows = parse(WorkDir::read("t.csv"));
    const std::size_t gold = column(rows, "gold");
    Table edited = rows;
    edited[1][gold] = "5000";
    edited[2][gold] = "6000";
    WorkDir::write("e.csv", csv(edited));

    // The data is in place, only its durability is unknown: written (exit 0,
    // as for a one-file writer), each such file named with the reason.
    // (A sanitized build's runtime must otherwise be the first library.)
    const char* const sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string sanitizerWas = sanitizer ? sanitizer : "";
    ::setenv("ASAN_OPTIONS", (sanitizerWas + ":verify_asan_link_order=0").c_str(), 1);
    ::setenv("LD_PRELOAD", FAILING_FOLDER_FLUSH, 1);
    const UlvResult r = runUlv({"creatures", "apply", "e.csv", "w"});
    ::unsetenv("LD_PRELOAD");
    if (sanitizer)
        ::setenv("ASAN_OPTIONS", sanitizerWas.c_str(), 1);
    else
        ::unsetenv("ASAN_OPTIONS");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with("\n2 arquivos alterados, 0 criados\n")) << r.out;
    for (std::size_t row : {1u, 2u}) {
        EXPECT_NE(r.err.find("ulv: aviso: w/npc/" + rows[row][0] +
                             ": gravado, mas o disco não confirmou a gravação: erro de entrada e saída\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(mobFromImage(WorkDir::read("w/npc/" + rows[row][0])).gold, std::stoi(edited[row][gold])) << row;
    }
}

// The game server changes one byte of a row's file in the instant between
// apply's last check and the file's rename: the row is refused as changed
// since the table, the file keeps the server's byte and nothing is written.
TEST_F(CreaturesTable, AChangeRightBeforeTheRenameIsRefusedAsChangedSinceTheTable)
{
    ASSERT_EQ(runUlv({"creatures", "table", "w", "-o", "t.csv"}).status, 0);
    Table rows = parse(WorkDir::read("t.csv"));
    const std::size_t gold = column(rows, "gold");
    Table edited = rows;
    edited[1][gold] = "5000";
    edited[2][gold] = "6000";
    WorkDir::write("e.csv", csv(edited));
    const std::string file = "w/npc/" + rows[1][0];
    std::string theirs = WorkDir::read(file);
    theirs[700] = '\x7f';
    const std::string other = WorkDir::read("w/npc/" + rows[2][0]);

    const char* const sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string sanitizerWas = sanitizer ? sanitizer : "";
    ::setenv("ASAN_OPTIONS", (sanitizerWas + ":verify_asan_link_order=0").c_str(), 1);
    ::setenv("LD_PRELOAD", CHANGE_BEFORE_RENAME, 1);
    ::setenv("ULV_CHANGE_BEFORE_RENAME", rows[1][0].c_str(), 1);
    const UlvResult r = runUlv({"creatures", "apply", "e.csv", "w"});
    ::unsetenv("ULV_CHANGE_BEFORE_RENAME");
    ::unsetenv("LD_PRELOAD");
    if (sanitizer)
        ::setenv("ASAN_OPTIONS", sanitizerWas.c_str(), 1);
    else
        ::unsetenv("ASAN_OPTIONS");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ulv: e.csv:2: " + file + " mudou desde a tabela\nulv: nada foi gravado\n");
    EXPECT_EQ(WorkDir::read(file), theirs) << "the server's byte stays";
    EXPECT_EQ(WorkDir::read("w/npc/" + rows[2][0]), other) << "all or none";
}
