/*
 * Converts spawn entries to JSON and back through one layout, built once from the keyword table,
 * so both directions agree on keys, nesting and order. Writing walks the layout and fetches each
 * value through its keyword's field; reading walks the same layout and stores values the same way,
 * after checking them. Faults found while reading are gathered as messages instead of stopping at
 * the first, and the result depends on whether any were added. The plain listing works from the
 * finished JSON, not from the entries.
 */
#include "cli/SpawnJson.h"

#include "cli/JsonFields.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <string_view>

namespace ulv::cli {

namespace {

using ordered_json = nlohmann::ordered_json;
using json = nlohmann::json;

// A key of an entry's object and the keywords whose values it holds.
struct Member {
    enum Shape {
        Plain, // one number or text under its keyword
        Point, // a route point's fields in an object, keyed by what follows the point's name
        List,  // numbered actions in a list, in keyword order
    };
    std::string key;
    Shape shape;
    // For a point, `keywords` and `keys` run in parallel: keywords[i] is stored under keys[i].
    // Plain members hold one keyword and leave `keys` empty, as lists do.
    std::vector<const SpawnKeyword*> keywords;
    std::vector<std::string> keys; // a point's keys, one per keyword
};

std::string withoutColon(std::string_view word)
{
    return std::string(word.substr(0, word.size() - 1));
}

// An entry's object, laid out from the keyword table: the plain fields, then
// the route points, then the action lists, each in table order ("FightAction1:"
// to "FightAction4:" make the list "FightAction"). A point's action comes after
// its numbers: "Start": {"X": .., "Y": .., "Range": .., "Wait": .., "Action": ..}.
std::vector<Member> makeEntryLayout()
{
    std::vector<Member> plain, points, lists;
    // Points are created up front because the loop below finds them by pointIndex, which must
    // therefore follow the order of kRoutePoints.
    for (RoutePoint p : kRoutePoints)
        points.push_back({std::string(routePointName(p)), Member::Point, {}, {}});
    for (const SpawnKeyword& keyword : spawnKeywords()) {
        std::string key = withoutColon(keyword.word);
        switch (keyword.kind) {
        case SpawnKind::Number:
        case SpawnKind::Text: plain.push_back({key, Member::Plain, {&keyword}, {}}); break;
        case SpawnKind::Action: {
            // Cuts the trailing number: in "FightAction1" the last non-digit is at index 10, so
            // erasing from 11 leaves "FightAction".
            key.erase(key.find_last_not_of("0123456789") + 1);
            auto list = std::find_if(lists.begin(), lists.end(), [&](const Member& m) { return m.key == key; });
            if (list == lists.end())
                list = lists.insert(lists.end(), {key, Member::List, {}, {}});
            list->keywords.push_back(&keyword);
            break;
        }
        case SpawnKind::PointAction:
        case SpawnKind::PointX:
        case SpawnKind::PointY:
        case SpawnKind::PointRange:
        case SpawnKind::PointWait: points[pointIndex(*keyword.point)].keywords.push_back(&keyword); break;
        }
    }
    for (Member& point : points) {
        // Stable, so the numbers keep their table order while the action moves last. It must run
        // before the keys are built, or keys[i] would no longer belong to keywords[i].
        std::stable_partition(point.keywords.begin(), point.keywords.end(),
                              [](const SpawnKeyword* k) { return k->kind != SpawnKind::PointAction; });
        // With the name "Start", cutting 5 characters from "StartX:" leaves "X:", and then "X".
        for (const SpawnKeyword* keyword : point.keywords)
            point.keys.push_back(withoutColon(keyword->word.substr(point.key.size())));
    }
    plain.insert(plain.end(), points.begin(), points.end());
    plain.insert(plain.end(), lists.begin(), lists.end());
    return plain;
}

const std::vector<Member>& entryLayout()
{
    // The members point into the table behind spawnKeywords(), which has to outlive this static.
    static const std::vector<Member> layout = makeEntryLayout();
    return layout;
}

const std::vector<std::string>& entryKeys()
{
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all;
        for (const Member& member : entryLayout())
            all.push_back(member.key);
        return all;
    }();
    return keys;
}

// A text runs to its first zero byte.
ordered_json valueOf(const Spawn& s, const SpawnKeyword& keyword)
{
    const Field<Spawn>& field = spawnField(keyword);
    if (field.kind != FieldKind::Text)
        return field.get(s);
    const std::string bytes = field.bytes(s);
    // Without a zero byte find gives npos and the whole field is kept. The conversion matters
    // because the JSON library by default refuses to dump strings that are not UTF-8.
    return ulv::cp1252ToUtf8(bytes.substr(0, bytes.find('\0')));
}

ordered_json entryToJson(const Spawn& s)
{
    ordered_json e;
    for (const Member& member : entryLayout()) {
        // Creates the member in layout order, which ordered_json preserves. The reference holds
        // only until the next member is added, so it is taken anew each time round.
        ordered_json& out = e[member.key];
        switch (member.shape) {
        case Member::Plain: out = valueOf(s, *member.keywords.front()); break;
        case Member::Point:
            for (std::size_t i = 0; i < member.keywords.size(); ++i)
                out[member.keys[i]] = valueOf(s, *member.keywords[i]);
            break;
        case Member::List:
            out = ordered_json::array();
            for (const SpawnKeyword* keyword : member.keywords)
                out.push_back(valueOf(s, *keyword));
            break;
        }
    }
    return e;
}

class EntryReader {
public:
    EntryReader(std::vector<std::string>& errors, std::vector<std::string>& warnings)
        : fields_(errors), warnings_(warnings)
    {
    }

    void entry(const json& in, Spawn& s, const std::string& name)
    {
        if (!fields_.object(in, entryKeys(), name))
            return;
        for (const Member& member : entryLayout()) {
            auto it = in.find(member.key);
            if (it == in.end())
                continue;
            const std::string memberName = JsonFields::join(name, member.key);
            switch (member.shape) {
            case Member::Plain: set(*it, memberName, s, *member.keywords.front()); break;
            case Member::Point:
                // This break leaves the switch, not the loop: a bad point is skipped whole and the
                // members after it are still checked.
                if (!fields_.object(*it, member.keys, memberName))
                    break;
                for (std::size_t i = 0; i < member.keywords.size(); ++i)
                    if (auto field = it->find(member.keys[i]); field != it->end())
                        set(*field, JsonFields::join(memberName, member.keys[i]), s, *member.keywords[i]);
                break;
            case Member::List:
                // The check has to refuse a list that is too short, since indexing a const array
                // past its end is undefined in the JSON library.
                if (!fields_.list(*it, member.keywords.size(), memberName))
                    break;
                for (std::size_t i = 0; i < member.keywords.size(); ++i)
                    set((*it)[i], JsonFields::at(memberName, i), s, *member.keywords[i]);
                break;
            }
        }
    }

private:
    void set(const json& value, const std::string& name, Spawn& s, const SpawnKeyword& keyword)
    {
        const Field<Spawn>& field = spawnField(keyword);
        if (field.kind != FieldKind::Text) {
            long long number = 0;
            if (fields_.integer(value, field.range().min, field.range().max, name, number))
                field.set(s, number);
            return;
        }
        std::string bytes;
        if (!fields_.text(value, field.size(), name, bytes))
            return;
        // Only a warning: the text is stored all the same and does not make the document fail.
        if (bytes.find_first_of(" \t\v\f") != std::string::npos)
            warnings_.push_back(name + ": " + describeJson(value) +
                                " tem espaço: quem lê a lista fica só com a primeira palavra");
        field.setBytes(s, bytes);
    }

    JsonFields fields_;
    std::vector<std::string>& warnings_;
};

} // namespace

ordered_json spawnsToJson(const SpawnEntries& entries)
{
    ordered_json list = ordered_json::array();
    // Empty slots are skipped and numbers are not written, so a list holding just entries 0 and 5
    // gives positions 0 and 1, and is read back under those.
    for (const auto& entry : entries)
        if (entry.second)
            list.push_back(entryToJson(*entry.second));
    ordered_json document;
    document["entries"] = std::move(list);
    return document;
}

bool spawnsFromJson(const json& document, SpawnEntries& entries, std::vector<std::string>& errors,
                    std::vector<std::string>& warnings)
{
    // The caller's vector may already hold messages; only those added here make the result false.
    std::size_t before = errors.size();
    JsonFields fields(errors);
    entries.clear();
    const json* list = fields.recordList(document, "entries", "uma lista de entradas");
    if (!list)
        return false;
    EntryReader reader(errors, warnings);
    for (std::size_t i = 0; i < list->size(); ++i) {
        auto spawn = std::make_unique<Spawn>();
        reader.entry((*list)[i], *spawn, JsonFields::at("entries", i));
        // A faulty entry is added too, so after a false result `entries` may be partly filled and
        // is not fit for use.
        entries.emplace(static_cast<int>(i), std::move(spawn));
    }
    return errors.size() == before;
}

std::string spawnsPlainText(const ordered_json& document)
{
    std::string out;
    const ordered_json& list = document.at("entries");
    for (std::size_t i = 0; i < list.size(); ++i) {
        out.append(i ? "\n" : "").append("entrada ").append(std::to_string(i)).append("\n");
        for (const auto& [key, value] : list[i].items()) {
            std::string text;
            if (value.is_object()) {
                for (const auto& [k, v] : value.items())
                    text += (text.empty() ? "" : "  ") + k + " " + v.dump();
            } else if (value.is_array()) {
                for (const auto& v : value)
                    text.append(text.empty() ? "" : " ").append(v.dump());
            } else {
                text = value.dump();
            }
            // Pads keys to 16 columns: a 6-letter key gets 10 spaces, and one of 16 or more still
            // gets one.
            out += "  " + key + std::string(key.size() < 16 ? 16 - key.size() : 1, ' ') + text + "\n";
        }
    }
    return out;
}

} // namespace ulv::cli
