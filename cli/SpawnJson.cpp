#include "cli/SpawnJson.h"

#include "cli/JsonFields.h"
#include "platform/CodePage.h"
#include "platform/FixedText.h"

#include <cstdint>
#include <limits>

namespace ulv::cli {

namespace {

using ordered_json = nlohmann::ordered_json;
using json = nlohmann::json;

constexpr const char* kPointNames[kRoutePointCount] = {"Start", "Segment1", "Segment2", "Segment3", "Dest"};

constexpr long long kMinInt = std::numeric_limits<std::int32_t>::min();
constexpr long long kMaxInt = std::numeric_limits<std::int32_t>::max();

template <std::size_t N>
std::string textOf(const char (&field)[N])
{
    return ulv::cp1252ToUtf8(ulv::getFixed(field));
}

// The action lists in the order the list file gives them.
struct ActionList {
    const char* name;
    SpawnText& (Spawn::*field)(int);
    const SpawnText& (Spawn::*constField)(int) const;
};
const ActionList kActionLists[] = {
    {"FightAction", &Spawn::fightAction, &Spawn::fightAction},
    {"DieAction", &Spawn::dieAction, &Spawn::dieAction},
    {"FleeAction", &Spawn::fleeAction, &Spawn::fleeAction},
};

ordered_json entryToJson(const Spawn& s)
{
    ordered_json e;
    e["MinuteGenerate"] = s.MinuteGenerate;
    e["MaxNumMob"] = s.MaxNumMob;
    e["MinGroup"] = s.MinGroup;
    e["MaxGroup"] = s.MaxGroup;
    e["Leader"] = textOf(s.Leader);
    e["Follower"] = textOf(s.Follower);
    e["RouteType"] = s.RouteType;
    e["Formation"] = s.Formation;
    for (int p = Start; p <= Dest; ++p) {
        ordered_json point;
        point["X"] = s.x(p);
        point["Y"] = s.y(p);
        point["Range"] = s.range(p);
        point["Wait"] = s.wait(p);
        point["Action"] = textOf(s.action(p));
        e[kPointNames[p]] = std::move(point);
    }
    for (const auto& list : kActionLists) {
        ordered_json texts = ordered_json::array();
        for (int i = 0; i < 4; ++i)
            texts.push_back(textOf((s.*list.constField)(i)));
        e[list.name] = std::move(texts);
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
        if (!fields_.object(in,
                            {"MinuteGenerate", "MaxNumMob", "MinGroup", "MaxGroup", "Leader", "Follower",
                             "RouteType", "Formation", "Start", "Segment1", "Segment2", "Segment3", "Dest",
                             "FightAction", "DieAction", "FleeAction"},
                            name))
            return;
        integer(in, "MinuteGenerate", name, s.MinuteGenerate);
        integer(in, "MaxNumMob", name, s.MaxNumMob);
        integer(in, "MinGroup", name, s.MinGroup);
        integer(in, "MaxGroup", name, s.MaxGroup);
        text(in, "Leader", name, s.Leader);
        text(in, "Follower", name, s.Follower);
        integer(in, "RouteType", name, s.RouteType);
        integer(in, "Formation", name, s.Formation);
        for (int p = Start; p <= Dest; ++p) {
            auto it = in.find(kPointNames[p]);
            std::string pointName = JsonFields::join(name, kPointNames[p]);
            if (it == in.end() || !fields_.object(*it, {"X", "Y", "Range", "Wait", "Action"}, pointName))
                continue;
            integer(*it, "X", pointName, s.x(p));
            integer(*it, "Y", pointName, s.y(p));
            integer(*it, "Range", pointName, s.range(p));
            integer(*it, "Wait", pointName, s.wait(p));
            text(*it, "Action", pointName, s.action(p));
        }
        for (const auto& list : kActionLists) {
            auto it = in.find(list.name);
            std::string listName = JsonFields::join(name, list.name);
            if (it == in.end() || !fields_.list(*it, 4, listName))
                continue;
            for (int i = 0; i < 4; ++i)
                setText((*it)[static_cast<std::size_t>(i)], JsonFields::at(listName, static_cast<std::size_t>(i)),
                        (s.*list.field)(i));
        }
    }

private:
    void integer(const json& in, const char* key, const std::string& name, std::int32_t& out)
    {
        auto it = in.find(key);
        if (it != in.end())
            fields_.integer(*it, JsonFields::join(name, key), out, kMinInt, kMaxInt);
    }

    template <std::size_t N>
    void text(const json& in, const char* key, const std::string& name, char (&out)[N])
    {
        auto it = in.find(key);
        if (it != in.end())
            setText(*it, JsonFields::join(name, key), out);
    }

    template <std::size_t N>
    void setText(const json& value, const std::string& name, char (&out)[N])
    {
        std::string bytes;
        if (!fields_.text(value, N, name, bytes))
            return;
        if (bytes.find_first_of(" \t\v\f") != std::string::npos)
            warnings_.push_back(name + ": " + describeJson(value) +
                                " tem espaço: quem lê a lista fica só com a primeira palavra");
        ulv::setFixed(out, bytes);
    }

    JsonFields fields_;
    std::vector<std::string>& warnings_;
};

// One value on one line: lists and objects compact, with a blank after each
// separator so that the lines read easily.
std::string compact(const ordered_json& value)
{
    if (value.is_object()) {
        std::string out = "{";
        for (const auto& [key, v] : value.items())
            out += (out.size() > 1 ? ", " : "") + ordered_json(key).dump() + ": " + compact(v);
        return out + "}";
    }
    if (value.is_array()) {
        std::string out = "[";
        for (const auto& v : value)
            out += (out.size() > 1 ? ", " : "") + compact(v);
        return out + "]";
    }
    return value.dump();
}

} // namespace

ordered_json spawnsToJson(const SpawnEntries& entries)
{
    ordered_json list = ordered_json::array();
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
    std::size_t before = errors.size();
    JsonFields fields(errors);
    entries.clear();
    if (!fields.object(document, {"entries"}, ""))
        return false;
    auto list = document.find("entries");
    if (list == document.end())
        return false;
    if (!list->is_array()) {
        fields.fail("entries", "esperada uma lista de entradas, não " + describeJson(*list));
        return false;
    }
    EntryReader reader(errors, warnings);
    for (std::size_t i = 0; i < list->size(); ++i) {
        auto spawn = std::make_unique<Spawn>();
        reader.entry((*list)[i], *spawn, JsonFields::at("entries", i));
        entries.emplace(static_cast<int>(i), std::move(spawn));
    }
    return errors.size() == before;
}

std::string spawnsJsonText(const ordered_json& document)
{
    const ordered_json& list = document.at("entries");
    if (list.empty())
        return "{\n  \"entries\": []\n}\n";
    std::string out = "{\n  \"entries\": [\n";
    for (std::size_t i = 0; i < list.size(); ++i) {
        out += "    {\n";
        std::size_t n = 0;
        for (const auto& [key, value] : list[i].items())
            out += "      " + ordered_json(key).dump() + ": " + compact(value) + (++n < list[i].size() ? ",\n" : "\n");
        out += i + 1 < list.size() ? "    },\n" : "    }\n";
    }
    return out + "  ]\n}\n";
}

std::string spawnsPlainText(const ordered_json& document)
{
    std::string out;
    const ordered_json& list = document.at("entries");
    for (std::size_t i = 0; i < list.size(); ++i) {
        out += (i ? "\n" : "") + std::string("entrada ") + std::to_string(i) + "\n";
        for (const auto& [key, value] : list[i].items()) {
            std::string text;
            if (value.is_object()) {
                for (const auto& [k, v] : value.items())
                    text += (text.empty() ? "" : "  ") + k + " " + v.dump();
            } else if (value.is_array()) {
                for (const auto& v : value)
                    text += (text.empty() ? "" : " ") + v.dump();
            } else {
                text = value.dump();
            }
            out += "  " + key + std::string(key.size() < 16 ? 16 - key.size() : 1, ' ') + text + "\n";
        }
    }
    return out;
}

} // namespace ulv::cli
