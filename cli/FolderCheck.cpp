/*
 * Checks that the files of a working folder agree with one another. FolderChecker::run() first
 * loads the items, creature files and effects, then compares the spawn list, creatures and items
 * against them; the checks rely on that order. Disagreements pass through add(), which keeps or
 * merely counts them by kind. A source that cannot be read usually becomes a "skipped" note and
 * the rest goes on, but an unreadable folder or item list ends the run with an error. Summary and
 * counts are built last, from the totals the checks leave.
 */
#include "cli/FolderCheck.h"

#include "creatures/CreatureFolder.h"
#include "creatures/CrossReferences.h"
#include "creatures/Mob.h"
#include "items/Effects.h"
#include "items/ItemCsv.h"
#include "platform/CharClass.h"
#include "platform/CodePage.h"
#include "platform/ControlText.h"
#include "platform/FixedText.h"
#include "platform/Folder.h"
#include "platform/FolderFiles.h"
#include "platform/SystemError.h"
#include "platform/TextFile.h"
#include "spawns/Spawns.h"

#include <cstring>
#include <map>
#include <set>

namespace ulv::cli {

namespace {

// One read of the spawn list takes at most 254 characters.
constexpr std::size_t kSpawnLineBuffer = 255;

// ": why" after a message, or nothing when the reason is not known.
std::string withReason(const std::string& why)
{
    return why.empty() ? why : ": " + why;
}

// Goes by bit patterns: the lead byte gives the length, and the bytes after it must start with
// binary 10. C3 A9 passes as one two-byte character. A lone E9, an accented letter in the code
// page, announces three bytes and fails for lack of them. Empty text is valid.
bool isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Checking the length here keeps the loop below from reading past the end.
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2)
                return false;
        i += length;
    }
    return true;
}

// Names as the user can read them: the data files' names are in the 8-bit
// code page, but a folder filled on another system may hold UTF-8.
std::string readable(std::string_view bytes)
{
    // Pure ASCII passes as UTF-8 unchanged, which is right in both encodings.
    return isValidUtf8(bytes) ? std::string(bytes) : ulv::cp1252ToUtf8(bytes);
}

std::string quoted(std::string_view bytes) { return "'" + readable(bytes) + "'"; }

// Upper and lower case of the code page's letters as one.
unsigned char folded(unsigned char c)
{
    if (c < 0x80)
        return static_cast<unsigned char>(asciiLower(static_cast<char>(c)));
    // Capitals here lie 32 below their small letters, so C9 becomes E9. D7 is the multiplication
    // sign and has no case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 32);
    // These three letters have their small forms 16 higher: 8A becomes 9A.
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return static_cast<unsigned char>(c + 16);
    // The small form of this letter is at FF, which neither offset above reaches.
    if (c == 0x9F)
        return 0xFF;
    return c;
}

// A key for comparison, not for display: "KOBOLD" and "Kobold" both give "kobold".
std::string foldedName(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        c = static_cast<char>(folded(static_cast<unsigned char>(c)));
    return out;
}

// ---- creature files ---------------------------------------------------------

struct CreatureFiles {
    bool listed = false;
    std::string whyNotListed;                          // when it is not
    std::map<std::string, Mob> records;                // 756-byte files by file name
    std::map<std::string, long long> otherSizes;       // the other regular files and their sizes
    // A list of names, since a case-sensitive file system can hold several that fold to the same
    // key.
    std::map<std::string, std::vector<std::string>> byFoldedName; // creature files by folded name
};

// The creature files as the editor and `ulv creatures table` see them.
CreatureFiles readCreatureFiles(const std::string& folder)
{
    CreatureFiles files;
    ulv::CreatureFolder npc;
    npc.open(folder);
    files.listed = npc.readAll(
        [&](const std::string& name, const std::string& image) {
            Mob mob;
            // Copies sizeof mob bytes without looking at the image's size, so readAll must hand
            // this callback complete records only.
            std::memcpy(&mob, image.data(), sizeof mob);
            files.records.emplace(name, mob);
            files.byFoldedName[foldedName(name)].push_back(name);
        },
        [&](const std::string& name, long long size) { files.otherSizes[name] = size; });
    if (!files.listed)
        files.whyNotListed = npc.whyNotRead();
    return files;
}

// ---- spawn list ---------------------------------------------------------------

// The line of the last Leader: and Follower: keyword of each entry, found as
// the list reader finds them: an entry starts at each read beginning with
// '#', and a keyword is the first white-space separated word of a read.
std::vector<std::map<std::string, int>> nameLines(const std::string& path)
{
    // The index in this vector is the entry number that checkSpawnNames looks up, so entries must
    // be counted exactly as the list reader counts them.
    std::vector<std::map<std::string, int>> lines;
    ulv::TextReader file;
    if (!file.open(path))
        return lines;
    int line = 1;
    for (std::string piece; file.readLine(piece, kSpawnLineBuffer);) {
        // Text after a zero byte is ignored, as it would be in a C string.
        std::string_view text(piece.data(), ::strnlen(piece.data(), piece.size()));
        if (!text.empty() && text[0] == '#') {
            // An entry gets its map even if it names no creature; otherwise later entries would
            // shift to wrong numbers.
            lines.emplace_back();
        } else if (!text.empty() && text[0] != '/' && !lines.empty()) {
            std::size_t start = text.find_first_not_of(" \t\n\v\f\r");
            if (start != std::string_view::npos) {
                // In "\tLeader: Orc\n" the word starts at 1 and the next space is at 8, giving the
                // 7 characters "Leader:". With no white space after the word, the length is huge
                // and substr stops at the end of the text.
                std::string_view word = text.substr(start, text.find_first_of(" \t\n\v\f\r", start) - start);
                if (word == "Leader:" || word == "Follower:")
                    lines.back()[std::string(word)] = line;
            }
        }
        // A long line arrives in several pieces, and only the one holding the line break advances
        // the count. A line of 300 characters comes as 254 and then the rest, both under the same
        // number. back() needs a piece that is not empty.
        if (piece.back() == '\n')
            ++line;
    }
    return lines;
}

// ---- item list ----------------------------------------------------------------

struct ListedItem {
    int line;
    Item item;
};

// The items in the order the item reader takes them, each with its line.
bool readItemLines(const std::string& path, std::vector<ListedItem>& items)
{
    ulv::TextReader file;
    if (!file.open(path))
        return false;
    int line = 1;
    for (std::string piece; file.readLine(piece, kItemLineBuffer);) {
        Item item;
        // Lines that parseItemText refuses give no item but still count, so the numbers match what
        // an editor shows.
        if (parseItemText(piece, item))
            items.push_back({line, std::move(item)});
        if (piece.back() == '\n')
            ++line;
    }
    return true;
}

// Serves one run: totals and loaded data build up in its fields and are not reset. It writes
// straight into the caller's report, which must outlive it.
class FolderChecker {
public:
    FolderChecker(const FolderCheckOptions& options, FolderReport& report)
        : folder_(options.folder), kinds_(options.kinds), report_(report)
    {
        // An empty folder means the current one. Trailing slashes go so that paths in messages
        // stay tidy ("pasta//" becomes "pasta"), but a lone "/" is kept because it is the root.
        if (folder_.empty())
            folder_ = ".";
        while (folder_.size() > 1 && folder_.back() == '/')
            folder_.pop_back();
        npcFolder_ = in("npc");
        spawnList_ = in("NPCGener.txt");
        effectsFile_ = in("ItemEffect.h");
        // A list given by the user is taken as written, not looked up inside the folder.
        itemList_ = options.itemList.empty() ? in("itemlist.csv") : options.itemList;
        itemListGiven_ = !options.itemList.empty();
    }

    bool run(std::string& error)
    {
        // The entries are not used; listing them shows whether the folder can be read, so that
        // failure gets its own message.
        std::vector<ulv::FolderEntry> top;
        if (!ulv::listFolder(folder_, top)) {
            error = "não foi possível ler a pasta " + folder_ + withReason(ulv::folderReadError(folder_));
            return false;
        }
        // Only whether something is there, to tell a folder that is no
        // working folder at all: nothing is read through it, so a link of
        // another user followed here discloses nothing (the files are read
        // through held handles).
        bool hasItems = itemListGiven_ || ulv::pathExists(itemList_);
        if (!ulv::pathExists(npcFolder_) && !ulv::pathExists(spawnList_) && !hasItems) {
            error = folder_ + " não tem npc/, NPCGener.txt nem itemlist.csv: não parece uma pasta de trabalho";
            return false;
        }
        // A list given by option counts as present even when it does not exist, so a mistyped path
        // ends here as an error and not as a skipped check.
        if (hasItems && !readItemLines(itemList_, items_)) {
            error = "não foi possível ler " + itemList_ + withReason(ulv::readError(itemList_));
            return false;
        }
        creatures_ = readCreatureFiles(npcFolder_);
        // Not fatal: items and effects can still be checked. checkSpawnNames tests the same flag,
        // as without the files every name would look missing.
        if (!creatures_.listed)
            report_.skipped.push_back("não foi possível ler " + npcFolder_ + "/" + withReason(creatures_.whyNotListed) +
                                      ": Leader, Follower e arquivos de criatura não conferidos");
        // A negative count means the effects file was not read; it is shown as 0 below.
        int effectCount = effects_.read(effectsFile_);

        checkSpawnNames();
        checkCreatures(hasItems);
        if (hasItems)
            checkItems(effectCount >= 0);
        else
            report_.skipped.push_back("sem lista de itens (" + itemList_ +
                                      " não existe; --items ARQUIVO indica outra): itens das criaturas, efeitos "
                                      "e números repetidos não conferidos");
        // Said only when there are items, because the note about the missing item list already
        // covers the effects.
        if (hasItems && effectCount < 0)
            report_.skipped.push_back("não foi possível ler " + effectsFile_ + withReason(ulv::readError(effectsFile_)) +
                                      ": efeitos dos itens não conferidos");

        // Must follow the checks: spawnCount_ is set by checkSpawnNames, and the findings are
        // complete only now.
        report_.summary = folder_ + ": " + std::to_string(creatures_.records.size()) + " arquivos de criatura, " +
                          std::to_string(spawnCount_) + " entradas de spawn, " + std::to_string(items_.size()) +
                          " itens, " + std::to_string(effectCount < 0 ? 0 : effectCount) + " efeitos; " +
                          std::to_string(report_.findings.size()) + " problemas";
        report_.counts = {{"creatures", static_cast<long long>(creatures_.records.size())},
                          {"spawns", spawnCount_},
                          {"items", static_cast<long long>(items_.size())},
                          {"effects", effectCount < 0 ? 0 : effectCount},
                          {"problems", static_cast<long long>(report_.findings.size())}};
        // With a filter, the number of findings left out is given too, so that "0 problemas" is
        // not read as a folder with none of any kind.
        if (kinds_) {
            report_.summary += " (e " + std::to_string(leftOut_) + " de outros tipos, deixados de fora)";
            report_.counts.emplace_back("left_out", leftOut_);
        }
        return true;
    }

private:
    std::string in(const std::string& name) const
    {
        // After the constructor's trimming only the root still ends in a slash; this avoids
        // "//npc" for it.
        return folder_.back() == '/' ? folder_ + name : folder_ + "/" + name;
    }

    void add(const char* kind, const std::string& file, int line, const std::string& field, const std::string& message)
    {
        // No set at all means every kind is reported. With a set holding just "slot-item", an
        // "item-effect" finding only raises leftOut_.
        if (kinds_ && !kinds_->count(kind))
            ++leftOut_;
        else
            report_.findings.push_back({kind, file, line, field, message});
    }

    void checkSpawnNames()
    {
        Spawns spawns;
        if (!spawns.load(spawnList_, false)) {
            // The spawn reader's own reason comes first; the system's is asked for only when it
            // gives none.
            const std::string reason =
                spawns.unreadableReason().empty() ? ulv::readError(spawnList_) : spawns.unreadableReason();
            const std::string why = reason.empty() ? "" : " (" + reason + ")";
            report_.skipped.push_back("não foi possível ler " + spawnList_ + why + ": Leader e Follower não conferidos");
            return;
        }
        // Counted before the return below, so the summary is right even when the names cannot be
        // checked.
        spawnCount_ = spawns.entries().size();
        if (!creatures_.listed)
            return;
        std::vector<std::map<std::string, int>> lines = nameLines(spawnList_);
        for (const auto& [number, spawn] : spawns.entries()) {
            auto lineOf = [&](const std::string& keyword) {
                // 0 stands for an unknown line, and Finding::text() then shows the field in its
                // place. The cast turns a negative number into a very large one, so it ends here
                // too.
                if (static_cast<std::size_t>(number) >= lines.size())
                    return 0;
                auto it = lines[static_cast<std::size_t>(number)].find(keyword);
                return it == lines[static_cast<std::size_t>(number)].end() ? 0 : it->second;
            };
            // The role name plus ":" must spell the keys nameLines stores, "Leader:" and
            // "Follower:"; any other spelling would lose the line number.
            for (const auto& [role, name] : ulv::creatureNamesOf(*spawn)) {
                const std::string field = ulv::roleName(role);
                checkSpawnName(number, field, name, lineOf(field + ":"));
            }
        }
    }

    void checkSpawnName(int number, const std::string& field, const std::string& name, int line)
    {
        // An empty name refers to no creature. Others match by their raw bytes or by their UTF-8
        // form, since the file names may be in either.
        if (name.empty() || creatures_.records.count(name) || creatures_.records.count(ulv::cp1252ToUtf8(name)))
            return;
        std::string message = "entrada " + std::to_string(number) + ": " + field + " " + quoted(name) +
                              " não tem arquivo de criatura em " + npcFolder_ + "/";
        auto other = creatures_.otherSizes.find(name);
        auto similar = creatures_.byFoldedName.find(foldedName(name));
        // The more exact hint wins: a file with this very name but another size comes before one
        // that differs in case, and only one hint is added.
        if (other != creatures_.otherSizes.end())
            message += " (" + npcFolder_ + "/" + readable(name) + " tem " + std::to_string(other->second) +
                       " bytes, não " + std::to_string(kMobFileSize) + ")";
        else if (similar != creatures_.byFoldedName.end())
            message += " (há " + npcFolder_ + "/" + readable(similar->second.front()) +
                       ", que difere só em maiúsculas e minúsculas)";
        add("spawn-creature", spawnList_, line, "entries[" + std::to_string(number) + "]." + field, message);
    }

    void checkCreatures(bool hasItems)
    {
        // A set makes the lookup per carried item quick, and repeated numbers do no harm in it.
        std::set<std::int32_t> numbers;
        for (const auto& listed : items_)
            numbers.insert(listed.item.number);
        for (const auto& [fileName, mob] : creatures_.records) {
            std::string file = npcFolder_ + "/" + readable(fileName);
            std::string name = ulv::getFixed(mob.name);
            // A file name in UTF-8 is the same name as the field's in the code page.
            if (name != fileName && !(isValidUtf8(fileName) && ulv::cp1252ToUtf8(name) == fileName))
                add("creature-name", file, 0, "name",
                    "o campo name é " + quoted(name) + ", mas o arquivo se chama " + quoted(fileName) +
                        ": o editor grava esta criatura em " + npcFolder_ + "/" + readable(name));
            // The name check above needs no item list, so it is done first and for every creature.
            if (!hasItems)
                continue;
            for (const auto& [group, slot, item] : ulv::itemsCarriedBy(mob))
                if (!numbers.count(item))
                    add("slot-item", file, 0,
                        std::string(ulv::groupName(group)) + "[" + std::to_string(slot) + "].item",
                        "o item " + std::to_string(item) + " não está em " + itemList_);
        }
    }

    void checkItems(bool haveEffects)
    {
        std::map<std::int32_t, int> firstLine;
        for (const auto& [line, item] : items_) {
            // emplace leaves an existing entry alone: fresh is then false and seen points to the
            // earlier line.
            auto [seen, fresh] = firstLine.emplace(item.number, line);
            if (!fresh) {
                add("item-repeated", itemList_, line, "",
                    "o item " + std::to_string(item.number) + " já aparece na linha " +
                        std::to_string(seen->second) + ": vale a linha posterior");
                seen->second = line;
            }
            if (!haveEffects)
                continue;
            // The loop variable hides the method of the same name, hence this->add in the body.
            for (const auto& add : item.adds)
                if (!effects_.names().count(add.first))
                    this->add("item-effect", itemList_, line, "",
                              "o efeito " + quoted(add.first) + " não está definido em " + effectsFile_);
        }
    }

    std::string folder_, npcFolder_, spawnList_, effectsFile_, itemList_;
    bool itemListGiven_ = false;
    const std::optional<std::set<std::string>> kinds_;
    long long leftOut_ = 0; // findings of the kinds not reported
    FolderReport& report_;
    CreatureFiles creatures_;
    std::vector<ListedItem> items_;
    Effects effects_;
    std::size_t spawnCount_ = 0;
};

} // namespace

// The names here must match the strings passed to add(), which the kinds filter compares exactly.
// The list is built on first use and lasts for the program, so the reference stays valid.
const std::vector<FindingKind>& findingKinds()
{
    static const std::vector<FindingKind> kinds = {
        {"spawn-creature", "Leader ou Follower sem arquivo de criatura"},
        {"creature-name", "campo name diferente do nome do arquivo"},
        {"slot-item", "posição de item com um item fora da lista"},
        {"item-effect", "efeito de item que ItemEffect.h não define"},
        {"item-repeated", "número de item repetido na lista"},
    };
    return kinds;
}

std::string Finding::text() const
{
    // Names and values from the files, escaped for the terminal.
    if (line > 0)
        return escapeControlText(file + ":" + std::to_string(line) + ": " + message);
    return escapeControlText(file + ": " + field + ": " + message);
}

// The checker is a temporary that lives until run() returns; what it found stays in report. On
// false, error holds the reason.
bool checkFolder(const FolderCheckOptions& options, FolderReport& report, std::string& error)
{
    return FolderChecker(options, report).run(error);
}

} // namespace ulv::cli
