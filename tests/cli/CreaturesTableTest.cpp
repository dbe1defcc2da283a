#include "RunUlv.h"
#include "WorkDir.h"

#include "sample/Generator.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The bytes of every file of a folder, by name.
std::map<std::string, std::string> folderBytes(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = WorkDir::read(e.path());
    return files;
}

// A CSV table of cells without quotes, as the generated names give it.
using Table = std::vector<std::vector<std::string>>;

Table parse(const std::string& csv)
{
    Table rows;
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');)
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

std::string csv(const Table& rows)
{
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i)
            out += (i ? "," : "") + row[i];
        out += "\r\n";
    }
    return out;
}

std::size_t column(const Table& rows, const std::string& name)
{
    return static_cast<std::size_t>(std::find(rows[0].begin(), rows[0].end(), name) - rows[0].begin());
}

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

    // A column changed for some rows, a row for a new file, rows left out.
    const std::size_t gold = column(rows, "gold"), file = column(rows, "file"), name = column(rows, "name");
    Table edited{rows[0], rows[1], rows[2]};
    const std::string oldGold = rows[1][gold];
    edited[1][gold] = "5000";
    Table::value_type fresh = rows[2];
    fresh[file] = fresh[name] = "Novo";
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
        EXPECT_NE(r.err.find("ulv: nada foi gravado"), std::string::npos) << r.err;
        EXPECT_EQ(folderBytes("w/npc"), before) << c.message;
    }
}
