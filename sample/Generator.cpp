/*
 * Builds a folder of sample game data from a seed: binary creature records, a spawn list, an item
 * list and an effect header. writeFolder runs the steps in dependency order: item numbers fill the
 * creatures' slots, creature names fill the spawn entries, and faults are planted last, before one
 * batch writes it all. Creatures, spawns and items each draw from their own Rng, and the order of
 * draws decides the output, so one draw added or removed changes whatever follows in that stream.
 * The text builders write plain line feeds and convert them to CRLF at the end.
 */
#include "sample/Generator.h"

#include "platform/FixedText.h"
#include "platform/SafeSave.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <unordered_set>

namespace ulv::gen {

namespace {

// splitmix64: tiny, fast and the same on every machine, unlike the standard
// distributions. Each file draws from its own stream, so that changing one
// count leaves the other files as they were.
class Rng {
public:
    // The multiplication spreads the small stream numbers over all 64 bits, so streams 1, 2 and 3
    // start far apart for the same seed.
    Rng(std::uint64_t seed, std::uint64_t stream) : state_(seed ^ (stream * 0xD1B54A32D192ED03ull)) {}

    std::uint64_t next()
    {
        // The state moves by a fixed step and only the copy `z` is mixed, so a state of 0 works
        // like any other.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A value in lo..hi inclusive.
    int range(int lo, int hi)
    {
        // The width is computed in 64 bits, so a wide span cannot overflow int. `lo` must not
        // exceed `hi`: with hi = lo - 1 the divisor would be 0. One draw is used even when both
        // are equal.
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo + 1));
    }
    // 0 never hits and 100 always does; either way one draw is spent.
    bool percent(int p) { return range(0, 99) < p; }
    template <typename C>
    const auto& pick(const C& items)
    {
        // `items` must not be empty, as its size is the divisor. The result refers into `items`
        // and lives no longer than it does.
        return items[next() % std::size(items)];
    }

private:
    std::uint64_t state_;
};

// These numbers are part of what a seed means: renumbering a stream changes its file for every
// seed.
enum Stream : std::uint64_t { kCreatureStream = 1, kSpawnStream, kItemStream };

// --- creatures -----------------------------------------------------------

constexpr const char* kBeings[] = {
    "Goblin",   "Orc",      "Lobo",      "Urso",      "Aranha",    "Esqueleto", "Zumbi",
    "Dragao",   "Golem",    "Troll",     "Ogro",      "Harpia",    "Kobold",    "Serpente",
    "Escorpiao", "Morcego", "Javali",    "Cavaleiro", "Mago",      "Arqueiro",  "Bandido",
    "Guarda",   "Mercador", "Ferreiro",  "Sacerdote", "Fantasma",  "Demonio",   "Elemental",
    "Minotauro", "Centauro", "Grifo",    "Hidra",     "Lagarto",   "Rato",      "Quimera",
    "Gargula",  "Bruxa",    "Pirata",    "Soldado",   "Ladrao",
};

constexpr const char* kQualities[] = {
    "Negro",   "Velho", "Feroz", "Sombrio", "Gigante", "Anciao", "Jovem",  "Selvagem", "Rei",   "Chefe",
    "Vermelho", "Azul", "Branco", "Veloz",  "Louco",   "Sabio",  "Podre",  "Real",     "Menor", "Gelado",
};

// Names are file names too: letters, digits and '_' only, at most 16 bytes.
std::string creatureName(Rng& rng, std::unordered_set<std::string>& taken)
{
    // `taken` must be shared by all the names of one folder, since it is what keeps two creatures
    // from getting the same file.
    std::string stem = rng.pick(kBeings);
    if (rng.percent(70)) {
        std::string quality = rng.pick(kQualities);
        std::string joined = stem + "_" + quality;
        // The underscore is given up before any letter is. "Esqueleto_Vermelho" has 18 bytes, so
        // it becomes "EsqueletoVermelho" with 17, and the resize below cuts that to
        // "EsqueletoVermelh".
        stem = joined.size() <= sizeof(Mob::name) ? joined : stem + quality;
    }
    stem.resize(std::min(stem.size(), sizeof(Mob::name)));
    std::string name = stem;
    // insert both tests and reserves the name. The number replaces the end of a long stem instead
    // of lengthening it: a second "EsqueletoVermelh" becomes "EsqueletoVermel2", a second "Orc"
    // becomes "Orc2".
    for (int n = 2; !taken.insert(name).second; ++n) {
        std::string suffix = std::to_string(n);
        name = stem.substr(0, sizeof(Mob::name) - suffix.size()) + suffix;
    }
    return name;
}

// Limits the top only; callers pass positive values. The largest product they form is 400 * 80 =
// 32000 for maxHp, which just fits.
std::int16_t cap16(int value) { return static_cast<std::int16_t>(std::min(value, 32000)); }

// An item number for a creature's slot, with one draw: a number of the item
// list, or without one (or when faults are asked for) any number up to 6500,
// which the list may not hold.
std::int16_t slotItem(Rng& rng, const std::vector<int>& items, int highest)
{
    // Both branches spend exactly one draw. The same seed therefore gives the same creatures with
    // and without a list, apart from the slots' item numbers. `highest` counts only when there is
    // no list.
    if (items.empty())
        return static_cast<std::int16_t>(rng.range(1, highest));
    return static_cast<std::int16_t>(items[rng.next() % items.size()]);
}

ItemSlot itemSlot(Rng& rng, const std::vector<int>& items)
{
    ItemSlot s;
    s.item = slotItem(rng, items, 6500);
    // The three add/value pairs are decided independently, so a slot can hold the second pair
    // without the first. Pairs not drawn keep what ItemSlot starts with.
    if (rng.percent(50)) {
        s.add1 = static_cast<std::int8_t>(rng.range(1, 60));
        s.val1 = static_cast<std::int8_t>(rng.range(1, 100));
    }
    if (rng.percent(25)) {
        s.add2 = static_cast<std::int8_t>(rng.range(1, 60));
        s.val2 = static_cast<std::int8_t>(rng.range(1, 100));
    }
    if (rng.percent(10)) {
        s.add3 = static_cast<std::int8_t>(rng.range(1, 60));
        s.val3 = static_cast<std::int8_t>(rng.range(-20, 100));
    }
    return s;
}

MobStatus status(Rng& rng, int level)
{
    MobStatus s;
    s.level = static_cast<std::int16_t>(level);
    s.defense = cap16(level * rng.range(2, 6));
    s.damage = cap16(level * rng.range(3, 8));
    s.attackSpeed = static_cast<std::int8_t>(rng.range(0, 100));
    s.runSpeed = static_cast<std::int8_t>(rng.range(1, 6));
    s.maxHp = cap16(level * rng.range(20, 80));
    s.maxMp = cap16(level * rng.range(5, 40));
    // Current values are copied after the cap, so the creature starts at full HP and MP.
    s.hp = s.maxHp;
    s.mp = s.maxMp;
    s.strength = cap16(level / 2 + rng.range(5, 200));
    s.intelligence = cap16(level / 2 + rng.range(5, 200));
    s.dexterity = cap16(level / 2 + rng.range(5, 200));
    s.constitution = cap16(level / 2 + rng.range(5, 200));
    for (auto& b : s.special)
        b = static_cast<std::uint8_t>(rng.range(0, 255));
    return s;
}

// Fields are filled from one stream, and many take their second draw only when a percentage hits,
// so the number of draws differs from one creature to the next.
Mob creature(Rng& rng, const std::string& name, const std::vector<int>& items)
{
    Mob m;
    ulv::setFixed(m.name, name);
    int level = rng.range(1, 400);
    m.race = static_cast<std::int8_t>(rng.range(0, 12));
    m.merchant = static_cast<std::int8_t>(rng.percent(10) ? rng.range(1, 20) : 0);
    if (rng.percent(30)) {
        // Drawn from 1, so a pair that is filled is never all zero.
        m.unused18[0] = static_cast<std::uint8_t>(rng.range(1, 255));
        m.unused18[1] = static_cast<std::uint8_t>(rng.range(0, 255));
    }
    m.classId = static_cast<std::int8_t>(rng.range(0, 3));
    m.conditionFlag = static_cast<std::int8_t>(rng.percent(20) ? rng.range(1, 127) : 0);
    m.quest = static_cast<std::int16_t>(rng.percent(15) ? rng.range(1, 500) : 0);
    m.gold = level * rng.range(1, 60);
    // At most 400 * 400 * 30 = 4,800,000, well within an int.
    m.exp = level * level * rng.range(1, 30);
    m.savePosX = static_cast<std::int16_t>(rng.range(100, 4000));
    m.savePosY = static_cast<std::int16_t>(rng.range(100, 4000));
    m.status = status(rng, level);
    // Copied whole rather than drawn again, so that both blocks agree.
    m.statusCopy = m.status;
    m.equip[0].item = slotItem(rng, items, 400); // the creature's look
    // Slot 0 was set above and is left out here.
    for (int k = 1; k < 16; ++k)
        if (rng.percent(40))
            m.equip[k] = itemSlot(rng, items);
    for (auto& slot : m.inventory)
        if (rng.percent(15))
            slot = itemSlot(rng, items);
    // Keeps the low 32 bits of the draw, so the value may be negative.
    m.learn = rng.percent(50) ? static_cast<std::int32_t>(rng.next()) : 0;
    m.habilityBonus = static_cast<std::int16_t>(rng.range(0, level));
    // Below level 4 the quotient is 0 and the bonus is 0, but the draw is still spent.
    m.masterBonus = static_cast<std::int16_t>(rng.range(0, level / 4));
    m.skillBonus = static_cast<std::int16_t>(rng.range(0, level / 4));
    if (rng.percent(30))
        m.unused742 = static_cast<std::uint8_t>(rng.range(1, 255));
    m.saveMana = static_cast<std::int8_t>(rng.range(0, 100));
    // -1 fills the slots that get no skill, as 0 is itself a number that can be drawn.
    for (auto& s : m.skills)
        s = static_cast<std::int8_t>(rng.percent(40) ? rng.range(0, 120) : -1);
    if (rng.percent(30)) {
        m.unused748[0] = static_cast<std::uint8_t>(rng.range(0, 255));
        m.unused748[1] = static_cast<std::uint8_t>(rng.range(1, 255));
    }
    m.regenHp = static_cast<std::uint8_t>(rng.range(0, 255));
    m.regenMp = static_cast<std::uint8_t>(rng.range(0, 255));
    for (auto& r : m.resist)
        r = static_cast<std::int8_t>(rng.range(0, 100));
    return m;
}

// --- text helpers --------------------------------------------------------

void appendInt(std::string& out, long long value)
{
    // The longest value takes a sign and 19 digits, so to_chars cannot run out of room and its
    // error code needs no check.
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, end);
}

// "%4d": right-aligned in at least four columns.
void appendInt4(std::string& out, int value)
{
    char buf[24];
    int n = std::snprintf(buf, sizeof buf, "%4d", value);
    out.append(buf, static_cast<std::size_t>(n));
}

// --- spawn list ----------------------------------------------------------

constexpr const char* kPhrases[] = {
    "Morra_invasor!", "Por_Armia!",       "Socorro!",          "Fujam!",         "Eu_voltarei...",
    "Atacar!",        "Protejam_o_rei!",  "Sangue_e_gloria!",  "Nao_passaras!",  "Que_venha_a_morte",
    "Retirada!",      "Meu_tesouro!",     "Vinganca!",         "Mais_um_tolo",   "Sigam-me!",
    "Cuidado!",       "A_noite_e_nossa",  "Quem_vem_la?",      "Pela_honra!",    "Argh...",
};

// A text of at most `width` characters and no white space, as the list holds them.
std::string phrase(Rng& rng, std::size_t width = 80)
{
    // The first phrase is not measured, so `width` must be at least 17, the longest in the table.
    // An addition that would not fit ends the text, though its draw has been spent.
    std::string text = rng.pick(kPhrases);
    while (rng.percent(20)) {
        std::string more = rng.pick(kPhrases);
        if (text.size() + 1 + more.size() > width)
            break;
        text += "_" + more;
    }
    return text;
}

// A text that fills all 80 characters of its field.
std::string fullWidthPhrase(Rng& rng)
{
    std::string text;
    while (text.size() < 80)
        text += std::string(text.empty() ? "" : "_") + rng.pick(kPhrases);
    // The loop stops at 80 or beyond, so the last phrase may be cut in the middle.
    text.resize(80);
    return text;
}

// A point whose x and y are 0 and whose action is empty counts as not set, and pointLines writes
// nothing for it.
struct Point {
    int x = 0, y = 0, range = 0, wait = 0;
    std::string action;
};

// One spawn entry before it becomes text. The defaults matter: empty action texts and unset points
// produce no lines.
struct Entry {
    int minuteGenerate = 0, maxNumMob = 0, minGroup = 0, maxGroup = 0;
    std::string fight[4], die[4], flee[4];
    std::string leader, follower;
    int routeType = 0, formation = 0;
    Point start, segment[3], dest;
};

Point near(Rng& rng, const Point& from)
{
    Point p;
    // The clamp keeps coordinates in 1..4095, away from the 0 of an unset point. From x = 30 a
    // step of -60 gives -30, which becomes 1.
    p.x = std::clamp(from.x + rng.range(-60, 60), 1, 4095);
    p.y = std::clamp(from.y + rng.range(-60, 60), 1, 4095);
    p.range = rng.range(1, 12);
    p.wait = rng.range(1, 30);
    if (rng.percent(30))
        p.action = phrase(rng);
    return p;
}

Entry spawnEntry(Rng& rng, const std::vector<std::string>& names)
{
    Entry e;
    // Never 0, the value breakSaveTest uses to spoil an entry.
    e.minuteGenerate = rng.percent(5) ? -rng.range(1, 5) : rng.range(1, 30);
    e.maxNumMob = rng.range(1, 40);
    e.minGroup = rng.range(0, 3);
    // Built on minGroup, so the maximum is never below the minimum.
    e.maxGroup = e.minGroup + rng.range(0, 4);
    // The arrays decay to pointers in this list, so the loop writes into `e` itself, not into
    // copies.
    for (auto* actions : {e.fight, e.die, e.flee})
        for (int i = 0; i < 4 && rng.percent(45 - 10 * i); ++i)
            actions[i] = phrase(rng);
    e.leader = names.empty() ? rng.pick(kBeings) : rng.pick(names);
    if (rng.percent(70))
        e.follower = names.empty() ? rng.pick(kBeings) : rng.pick(names);
    e.routeType = rng.range(0, 4);
    e.formation = rng.range(0, 5);
    e.start.x = rng.range(1, 4095);
    e.start.y = rng.range(1, 4095);
    e.start.range = rng.range(1, 16);
    e.start.wait = rng.range(1, 60);
    if (rng.percent(25))
        e.start.action = phrase(rng);
    // Each point is placed near the one before it, so the route wanders from the start through its
    // segments to the destination.
    Point last = e.start;
    int segments = rng.percent(40) ? rng.range(1, 3) : 0;
    for (int i = 0; i < segments; ++i)
        last = e.segment[i] = near(rng, last);
    // Without a destination of its own the entry ends where it starts, and the copy includes the
    // start's range, wait and action.
    e.dest = rng.percent(60) ? near(rng, last) : e.start;
    return e;
}

// The first entry carries every keyword, so that every kind of line occurs.
void fillEveryField(Rng& rng, Entry& e)
{
    // Runs on an entry spawnEntry has already filled and overwrites what it finds, so the optional
    // texts and segments no longer depend on chance.
    for (auto* actions : {e.fight, e.die, e.flee})
        for (int i = 0; i < 4; ++i)
            actions[i] = phrase(rng);
    // Must follow the loop above, which would replace it with a shorter text.
    e.die[3] = fullWidthPhrase(rng);
    e.start.action = phrase(rng);
    Point last = e.start;
    for (auto& s : e.segment) {
        // `last` is copied before the action is set, which does no harm: near reads only its
        // coordinates.
        last = s = near(rng, last);
        s.action = phrase(rng);
    }
    e.dest = near(rng, last);
    e.dest.action = phrase(rng);
    if (e.follower.empty())
        e.follower = e.leader;
}

// Entries the list writer would drop, one condition each in turn.
void breakSaveTest(Rng& rng, Entry& e, int kind)
{
    // spawnList numbers these kinds from 0, so five spoiled entries cover the five cases. One
    // field is changed and the rest stay as drawn.
    switch (kind % 5) {
    case 0: e.minuteGenerate = 0; break;
    case 1: e.maxNumMob = -rng.range(0, 3); break;
    case 2: e.minGroup = -1; break;
    case 3: e.start.x = 0; break;
    // 4096 to 4196, just past the largest coordinate drawn elsewhere.
    default: e.start.y = 4096 + rng.range(0, 100); break;
    }
}

// Route points the list writer would leave out (or replace, for Dest).
void breakSegment(Rng& rng, Entry& e, int kind)
{
    // Kinds arrive here starting at the number of save faults. With 30 entries that is 2, so kinds
    // 2 and 3 reach the last case and then the first.
    switch (kind % 3) {
    case 0:
        e.segment[0] = near(rng, e.start);
        // x stays non-zero, so pointLines still writes the point.
        e.segment[0].y = 0;
        e.segment[0].action = phrase(rng);
        break;
    case 1:
        // A usable first segment comes before the bad one, so the fault lies in the middle of the
        // route.
        e.segment[0] = near(rng, e.start);
        e.segment[1] = near(rng, e.segment[0]);
        e.segment[1].x = 4096 + rng.range(0, 500);
        break;
    default:
        e.dest = near(rng, e.start);
        e.dest.x = 0;
        e.dest.action = phrase(rng);
        break;
    }
}

void line(std::string& out, const char* keyword, bool shortKeyword, int value)
{
    out += '\t';
    out += keyword;
    // With tabs of 8 columns, keywords under 8 characters need the second tab for their values to
    // line up with the others.
    out += shortKeyword ? "\t\t" : "\t";
    appendInt(out, value);
    out += '\n';
}

// The value goes in as it is, so it must hold no line break, tab or space of its own.
void line(std::string& out, const char* keyword, bool shortKeyword, const std::string& value)
{
    out += '\t';
    out += keyword;
    out += shortKeyword ? "\t\t" : "\t";
    out += value;
    out += '\n';
}

void actionLines(std::string& out, const char* kind, const std::string (&texts)[4])
{
    for (int i = 0; i < 4; ++i) {
        if (texts[i].empty())
            continue;
        // The digit is the text's place in the array, so a gap would keep its number: texts[2] of
        // "Fight" is "FightAction3:" even if texts[1] is empty.
        std::string keyword = std::string(kind) + "Action" + char('1' + i) + ":";
        line(out, keyword.c_str(), false, texts[i]);
    }
}

// A route point as the writer puts it, and as hand edits leave it: points
// that are set but not valid are written too, so the list holds some.
void pointLines(std::string& out, const char* name, const Point& p, bool shortXY)
{
    // One non-zero coordinate or an action is enough to be written, which is how the points made
    // by breakSegment reach the list.
    if (p.x == 0 && p.y == 0 && p.action.empty())
        return;
    std::string k = name;
    if (!p.action.empty())
        line(out, (k + "Action:").c_str(), false, p.action);
    line(out, (k + "X:").c_str(), shortXY, p.x);
    line(out, (k + "Y:").c_str(), shortXY, p.y);
    line(out, (k + "Range:").c_str(), false, p.range);
    line(out, (k + "Wait:").c_str(), false, p.wait);
}

void entryText(std::string& out, int number, const Entry& e)
{
    out += "\n\n// comment:\n";
    out += "// ********************************************\n";
    out += "#\t[";
    appendInt4(out, number);
    out += "]\n";
    line(out, "MinuteGenerate:", false, e.minuteGenerate);
    line(out, "MaxNumMob:", false, e.maxNumMob);
    line(out, "MinGroup:", false, e.minGroup);
    line(out, "MaxGroup:", false, e.maxGroup);
    actionLines(out, "Fight", e.fight);
    actionLines(out, "Die", e.die);
    actionLines(out, "Flee", e.flee);
    line(out, "Leader:", true, e.leader);
    // Written even when the name is empty. plantFaults searches for this line by its exact tabs
    // and keyword.
    line(out, "Follower:", false, e.follower);
    line(out, "RouteType:", false, e.routeType);
    line(out, "Formation:", false, e.formation);
    pointLines(out, "Start", e.start, true);
    pointLines(out, "Segment1", e.segment[0], false);
    pointLines(out, "Segment2", e.segment[1], false);
    pointLines(out, "Segment3", e.segment[2], false);
    pointLines(out, "Dest", e.dest, true);
}

constexpr const char* kZones[] = {"Floresta_Norte", "Deserto", "Cidade_Velha", "Masmorra", "Porto", "Montanhas"};

// --- effects and items ---------------------------------------------------

constexpr const char* kEffectStems[] = {
    "LEVEL",     "DAMAGE",    "DEFENSE",   "MAGIC",     "HP",        "MP",        "STR",       "INT",
    "DEX",       "CON",       "ATTSPEED",  "RUNSPEED",  "CRITICAL",  "HITRATE",   "PARRY",     "REGENHP",
    "REGENMP",   "RES_HOLY",  "RES_THUND", "RES_FIRE",  "RES_ICE",   "RES_ALL",   "SPECIAL1",  "SPECIAL2",
    "SPECIAL3",  "SPECIAL4",  "SKILL",     "MASTERY",   "EXP",       "GOLD",      "DROP",      "RANGE",
    "DURATION",  "ABSORB",    "REFLECT",   "POISON",    "STUN",      "SLOW",      "LIFESTEAL", "MANASTEAL",
};

constexpr const char* kItemKinds[] = {
    "Espada", "Machado", "Arco",   "Cajado",  "Adaga",  "Lanca", "Escudo",     "Elmo",  "Armadura", "Botas",
    "Luvas",  "Calca",   "Anel",   "Amuleto", "Pocao",  "Gema",  "Pergaminho", "Chave", "Capa",     "Martelo",
};

constexpr const char* kMaterials[] = {
    "de_Ferro", "de_Aco",  "de_Mithril", "de_Couro", "Sagrado", "Sombrio", "Antigo",
    "do_Dragao", "Elfico", "de_Osso",    "Real",     "Runico",  "de_Cristal", "Maldito",
};

std::vector<std::string> makeEffectNames()
{
    // EF_NONE takes index 0, then come three blocks of 40 in stem order: index 1 is EF_LEVEL, 41
    // EF_LEVEL_ADD and 81 EF_LEVEL_PERC. effectHeader works out its numbers from these positions.
    std::vector<std::string> names{"EF_NONE"};
    for (const char* suffix : {"", "_ADD", "_PERC"})
        for (const char* stem : kEffectStems)
            names.push_back(std::string("EF_") + stem + suffix);
    return names;
}

std::string itemName(Rng& rng)
{
    // No part of a name contains a comma, so it can go into the comma-separated line without
    // quoting.
    std::string name = rng.pick(kItemKinds);
    if (rng.percent(75))
        name += std::string("_") + rng.pick(kMaterials);
    if (rng.percent(20))
        name += "+" + std::to_string(rng.range(1, 12));
    return name;
}

void itemLine(std::string& out, Rng& rng, int number)
{
    appendInt(out, number);
    out += ',';
    out += itemName(rng);
    out += ',';
    // The two-number group, in the shapes the lists hold: "1609", "12.3", ".5".
    int shape = rng.range(0, 19);
    // One shape in twenty is a bare fraction, shapes 1 to 8 are a whole number alone, and 9 to 19
    // have both parts.
    if (shape == 0) {
        out += '.';
        appendInt(out, rng.range(1, 9));
    } else {
        appendInt(out, rng.range(1, 3000));
        if (shape > 8) {
            out += '.';
            appendInt(out, rng.range(0, 9));
        }
    }
    out += ',';
    // The five-number group; short groups leave the rest at 0.
    int level = rng.percent(60) ? rng.range(1, 400) : 0;
    int parts = rng.percent(10) ? rng.range(1, 4) : 5;
    for (int i = 0; i < parts; ++i) {
        if (i)
            out += '.';
        // The first number is the level; each of the others has a 40 percent chance of not being
        // 0.
        appendInt(out, i == 0 ? level : (rng.percent(40) ? rng.range(1, 300) : 0));
    }
    out += ',';
    appendInt(out, rng.range(0, 7));
    out += ',';
    appendInt(out, rng.range(1, 500000));
    out += ',';
    // One bit from 1 to 15, at times two. Both draws may hit the same bit, which leaves one. 1 <<
    // 15 is 32768 and is written as -32768.
    int mask = 1 << rng.range(1, 15);
    if (rng.percent(15))
        mask |= 1 << rng.range(1, 15);
    appendInt(out, static_cast<std::int16_t>(mask)); // bit 15 reads back negative, as the writer puts it
    out += ',';
    appendInt(out, rng.percent(10) ? rng.range(1, 20) : 0);
    out += ',';
    appendInt(out, rng.range(0, 8));
    const auto& effects = effectNames();
    const std::string* chosen[4] = {};
    int adds = rng.range(0, 4);
    for (int i = 0; i < adds; ++i) {
        const std::string* name;
        // Draws again until the name is new to this line. Comparing addresses is enough because
        // the names live in one static vector, and with at most 4 taken out of 120 the loop ends
        // quickly. Index 0, EF_NONE, is left out.
        do
            name = &effects[1 + rng.next() % (effects.size() - 1)];
        while (std::find(chosen, chosen + i, name) != chosen + i);
        chosen[i] = name;
        out += ',';
        out += *name;
        out += ',';
        // Never 0: either 1 to 100 or, rarely, -50 to -1.
        appendInt(out, rng.percent(5) ? -rng.range(1, 50) : rng.range(1, 100));
    }
    out += '\n';
}

// One of each reference `ulv check` reports, besides the slots' numbers: a
// creature file named in lower case (its name field and the spawn entries
// that name it no longer match it), a spawn Follower without a creature, and
// an item line that repeats the first number with an add ItemEffect.h does
// not define.
void plantFaults(std::vector<std::string>& files, std::string& spawns, std::string& items,
                 const std::vector<int>& numbers)
{
    // Changes one name in place and stops, because `files` must stay parallel to the creature
    // records. A lower-case name that another file already has is passed over, so no file takes
    // the place of another.
    for (auto& file : files) {
        std::string lower = file;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower != file && std::find(files.begin(), files.end(), lower) == files.end()) {
            file = lower;
            break;
        }
    }
    // Searching from the end hits the last entry. Its value runs to the next CRLF, so the text
    // must already have been converted.
    const std::size_t follower = spawns.rfind("\tFollower:\t");
    if (follower != std::string::npos) {
        const std::size_t value = follower + std::strlen("\tFollower:\t");
        spawns.replace(value, spawns.find("\r\n", value) - value, "Sem_Arquivo");
    }
    // The list is already in CRLF too, so this line brings its own ending.
    if (!numbers.empty())
        items += std::to_string(numbers.front()) + ",Espada_Repetida,1,0.0.0.0.0,1,100,2,0,0,EF_BLOQUEIO,5\r\n";
}

} // namespace

std::vector<Mob> creatures(int count, std::uint64_t seed, const std::vector<int>& items)
{
    Rng rng(seed, kCreatureStream);
    std::unordered_set<std::string> taken;
    std::vector<Mob> result;
    // A negative count is treated as 0, since the cast would turn it into a huge size.
    result.reserve(static_cast<std::size_t>(std::max(count, 0)));
    // The name is an argument, so its draws come before those of the creature's fields.
    for (int i = 0; i < count; ++i)
        result.push_back(creature(rng, creatureName(rng, taken), items));
    return result;
}

const std::vector<std::string>& effectNames()
{
    // Built on the first call and unchanged afterwards, so the pointers itemLine holds stay valid.
    static const std::vector<std::string> names = makeEffectNames();
    return names;
}

std::string effectHeader()
{
    static const char* const kGroups[] = {"// Atributos", "// Adicionais", "// Percentuais"};
    std::string text = "// ItemEffect.h\n// Efeitos dos itens: nome e numero de cada efeito.\n\n"
                       "#ifndef ITEMEFFECT_H\n#define ITEMEFFECT_H\n\n";
    const auto& names = effectNames();
    const std::size_t perGroup = std::size(kEffectStems);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // EF_NONE stands before the groups, hence i - 1. Index 41 gives group 1 and index 40 still
        // gives group 0.
        std::size_t group = i == 0 ? 0 : (i - 1) / perGroup;
        if (i >= 1 && (i - 1) % perGroup == 0) {
            text += '\n';
            text += kGroups[group];
            text += '\n';
        }
        text += "#define ";
        text += names[i];
        // Pads names to 24 columns, with at least one space so that a longer name cannot run into
        // its number.
        text.append(names[i].size() < 24 ? 24 - names[i].size() : 1, ' ');
        // Each group starts at its own hundred: index 1 becomes 1, index 41 becomes 101 and index
        // 120 becomes 240.
        appendInt(text, i == 0 ? 0 : static_cast<long long>(group * 100 + (i - 1) % perGroup + 1));
        text += '\n';
    }
    text += "\n#endif\n";
    return ulv::toCrLf(text);
}

std::string spawnList(int count, const std::vector<std::string>& names, std::uint64_t seed)
{
    Rng rng(seed, kSpawnStream);
    // A few entries fail the save test and a few carry a route point the
    // writer would omit; never the first, which carries every keyword.
    std::vector<int> order;
    // Starts at 1, so entry 0 can never be picked for a fault.
    for (int i = 1; i < count; ++i)
        order.push_back(i);
    // A Fisher-Yates shuffle with the file's own draws; std::shuffle may give another order with
    // another standard library.
    for (std::size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[rng.next() % i]);
    // Twice this many entries are taken from `order`, which holds count - 1. Three entries give 1
    // fault and use both places; fewer than three could not supply them, so they get none.
    std::size_t faults = count >= 3 ? static_cast<std::size_t>(std::max(1, count / 15)) : 0;
    // -1 marks an ordinary entry. Kinds below `faults` fail the save test, and those from there up
    // to 2 * faults - 1 get a bad route point.
    std::vector<int> kind(static_cast<std::size_t>(std::max(count, 0)), -1);
    for (std::size_t i = 0; i < 2 * faults; ++i)
        kind[static_cast<std::size_t>(order[i])] = static_cast<int>(i);

    std::string text = "// NPCGener.txt: geradores de criaturas\n";
    text.reserve(static_cast<std::size_t>(std::max(count, 0)) * 700);
    for (int i = 0; i < count; ++i) {
        // Every entry is drawn in full before it is completed or spoiled, so its other fields hold
        // ordinary values.
        Entry e = spawnEntry(rng, names);
        int k = kind[static_cast<std::size_t>(i)];
        if (i == 0)
            fillEveryField(rng, e);
        else if (k >= 0 && static_cast<std::size_t>(k) < faults)
            breakSaveTest(rng, e, k);
        else if (k >= 0)
            breakSegment(rng, e, k);
        if (i > 0 && rng.percent(5)) {
            text += "\n// Zona: ";
            text += rng.pick(kZones);
            text += '\n';
        }
        entryText(text, i, e);
    }
    return ulv::toCrLf(text);
}

std::string itemList(int count, std::uint64_t seed, std::vector<int>* numbers)
{
    Rng rng(seed, kItemStream);
    std::string text;
    text.reserve(static_cast<std::size_t>(std::max(count, 0)) * 90);
    int number = 0;
    for (int i = 0; i < count; ++i) {
        // The step is at least 1, so numbers rise strictly and do not repeat, with a gap now and
        // then as in 7, 8, 21.
        number += rng.percent(5) ? rng.range(2, 20) : 1;
        itemLine(text, rng, number);
        // `numbers` may be null. It is appended to, not cleared.
        if (numbers)
            numbers->push_back(number);
    }
    return ulv::toCrLf(text);
}

bool writeFolder(const std::string& dir, const Options& options, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path root(dir);
    if (fs::exists(root, ec)) {
        // is_empty gives false on an error, so a folder that cannot be read is refused as well.
        if (!fs::is_directory(root, ec) || !fs::is_empty(root, ec)) {
            error = dir + " já existe e não é uma pasta vazia; escolha uma pasta nova";
            return false;
        }
    }
    // Creates the root too when it does not exist yet.
    fs::create_directories(root / "npc", ec);
    if (ec) {
        error = "não foi possível criar a pasta " + (root / "npc").string() + ": " + ec.message();
        return false;
    }
    // The whole folder goes out as one batch, made durable with one flush.
    ulv::SafeBatch batch;
    std::vector<std::string> paths;
    auto write = [&](const fs::path& file, std::string_view bytes) {
        // Each path is added together with its batch entry, so index i means the same file in both
        // when a failure is reported.
        paths.push_back(file.string());
        batch.add(paths.back(), bytes);
    };

    // The creatures' slots hold numbers of the item list, unless faults are
    // asked for (see Options::faults).
    std::vector<int> numbers;
    std::string items = itemList(options.items, options.seed, &numbers);
    // With faults the empty list makes slotItem draw numbers freely.
    std::vector<Mob> mobs = creatures(options.creatures, options.seed, options.faults ? std::vector<int>{} : numbers);
    std::vector<std::string> names;
    names.reserve(mobs.size());
    for (const Mob& m : mobs)
        names.push_back(ulv::getFixed(m.name));
    // The entries are built from the names in the records. plantFaults runs afterwards and renames
    // only in `files`, which is what makes the mismatch.
    std::string spawns = spawnList(options.spawns, names, options.seed);
    std::vector<std::string> files = names;
    if (options.faults)
        plantFaults(files, spawns, items, numbers);
    // The record's bytes in memory are the file's contents, so any change to the layout of Mob
    // changes the format.
    for (std::size_t i = 0; i < mobs.size(); ++i)
        write(root / "npc" / files[i], std::string_view(reinterpret_cast<const char*>(&mobs[i]), sizeof mobs[i]));
    write(root / "NPCGener.txt", spawns);
    write(root / "itemlist.csv", items);
    write(root / "ItemEffect.h", effectHeader());
    if (batch.commit())
        return true;
    // Reports the first file that was not saved and leaves it at that.
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (!batch.saved(i)) {
            error = "não foi possível gravar " + paths[i] + ": " + batch.lastErrorOf(i);
            break;
        }
    }
    return false;
}

} // namespace ulv::gen
