/*
 * Converts item records between three forms: the list file's text, the records in memory and a
 * JSON document. Memory and file hold Windows-1252 bytes while JSON holds UTF-8, so text is
 * converted on the way in and out. A record is known by its position, 0 upward, and that number
 * also ties it to its entry in the AddOrder, which keeps the order of adds that the record's own
 * map loses. Faults in a document are gathered as messages, so one pass can report several of
 * them.
 */
#include "cli/ItemJson.h"

#include "cli/JsonFields.h"
#include "items/ItemCsv.h"
#include "items/ItemFields.h"
#include "platform/CodePage.h"
#include "platform/Scan.h"
#include "platform/TextFile.h"

#include <algorithm>

#include <cstdint>
#include <limits>

namespace ulv::cli {

namespace {

using ordered_json = nlohmann::ordered_json;
using json = nlohmann::json;

// The range of an add's value, which a record stores as std::int16_t: -32768 to 32767.
constexpr long long kMinShort = std::numeric_limits<std::int16_t>::min();
constexpr long long kMaxShort = std::numeric_limits<std::int16_t>::max();

const char* const kAddsKey = "adds";

// The keys of a record: its fields in record order, then its adds.
const std::vector<std::string>& recordKeys()
{
    // Built on the first call and kept. The names come from kItemFields, so a field added to that
    // table is written, accepted and read here without another list to update.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> names;
        for (const ItemField& field : kItemFields)
            names.emplace_back(field.name);
        names.emplace_back(kAddsKey);
        return names;
    }();
    return keys;
}

// Text has to be valid UTF-8 before it enters a document, because the JSON library's dump throws
// on other bytes.
std::string utf8(const std::string& bytes) { return ulv::cp1252ToUtf8(bytes); }

// The adds of a record as (name, value), in `order` first, then the rest in name order.
std::vector<std::pair<std::string, std::int16_t>> orderedAdds(const Item& item, const AddOrder& order, int key)
{
    // With the order B, A, B, X and the adds A, B, C, the result is B, A, C: the second B is
    // already there, X is not in the record, and C follows as an add the order does not name.
    std::vector<std::pair<std::string, std::int16_t>> adds;
    auto given = order.find(key);
    if (given != order.end())
        for (const auto& name : given->second)
            if (auto it = item.adds.find(name); it != item.adds.end() &&
                std::none_of(adds.begin(), adds.end(), [&](const auto& a) { return a.first == name; }))
                adds.emplace_back(name, it->second);
    for (const auto& [name, value] : item.adds)
        if (std::none_of(adds.begin(), adds.end(), [&](const auto& a) { return a.first == name; }))
            adds.emplace_back(name, value);
    return adds;
}

// The add names of one read of the list, in line order: every field from the
// tenth on that has a field after it, as the reader pairs them.
std::vector<std::string> lineAddNames(std::string_view piece)
{
    // Text after a NUL is dropped; without one, find gives npos and substr keeps the whole piece.
    // The copy must outlive the views collected below, which point into it.
    std::string spaced(piece.substr(0, piece.find('\0')));
    // Commas and spaces separate columns alike, so one form is enough for the tokenizer.
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    std::vector<std::string_view> fields;
    ulv::Tokens tokens(spaced);
    for (std::string_view f; tokens.next(f);)
        fields.push_back(f);
    std::vector<std::string> names;
    // Index 9 is the tenth field. With 13 fields, the names are those at 9 and 11, with values at
    // 10 and 12; with 12 fields, the one at 11 has no value after it and is left out.
    for (std::size_t i = 9; i + 1 < fields.size(); i += 2) {
        std::string_view name = fields[i];
        if (name.ends_with('\n'))
            name.remove_suffix(1);
        names.emplace_back(name);
    }
    return names;
}

// Writes the same keys that recordKeys lists, so itemFromJson takes the result back. ordered_json
// keeps them in the order of insertion, which is also what preserves the order of the adds.
ordered_json itemToJson(const Item& item, const AddOrder& order, int key)
{
    ordered_json out;
    for (const ItemField& field : kItemFields) {
        const std::string name(field.name);
        if (field.isText())
            out[name] = utf8(field.bytes(item));
        else
            out[name] = field.get(item);
    }
    ordered_json adds = ordered_json::object();
    for (const auto& [name, value] : orderedAdds(item, order, key))
        adds[utf8(name)] = value;
    out[kAddsKey] = std::move(adds);
    return out;
}

// Fills one record from its JSON object. A faulty field adds its message and the loop goes on, so
// the record may be left partly filled and is of use only when no message was added.
void itemFromJson(const json& in, Item& item, const std::string& name, JsonFields& fields)
{
    if (!fields.object(in, recordKeys(), name))
        return;
    // Looks a key up with find, since operator[] on a const document must not be given a key that
    // is absent.
    auto field = [&](std::string_view key) -> const json* {
        auto it = in.find(std::string(key));
        return it == in.end() ? nullptr : &*it;
    };
    for (const ItemField& f : kItemFields) {
        const json* v = field(f.name);
        if (!v)
            continue;
        const std::string where = JsonFields::join(name, f.name);
        long long value = 0;
        std::string text;
        if (f.isText()) {
            if (fields.text(*v, std::string::npos, where, text))
                f.setBytes(item, text);
        } else if (fields.integer(*v, f.min(), f.max(), where, value))
            f.set(item, value);
    }
    const json* adds = field(kAddsKey);
    if (!adds)
        return;
    std::string addsName = JsonFields::join(name, kAddsKey);
    if (!adds->is_object()) {
        fields.fail(addsName, "esperado um objeto de efeitos e valores, não " + describeJson(*adds));
        return;
    }
    for (const auto& add : adds->items()) {
        // dump quotes and escapes the name, so the message shows adds["A B"] and stays readable
        // with spaces or quotes in the name.
        std::string addName = addsName + "[" + json(add.key()).dump() + "]";
        std::string key;
        std::int16_t value = 0;
        bool ok = fields.text(json(add.key()), std::string::npos, addName, key);
        if (ok && key.empty()) {
            fields.fail(addName, "o nome do efeito está vazio");
            ok = false;
        }
        // The value is checked before `ok` is looked at, so a bad name and a bad value in one add
        // are both reported; the add is stored when both are right.
        if (fields.integer(add.value(), addName, value, kMinShort, kMaxShort) && ok)
            item.adds.insert_or_assign(key, value);
    }
}

std::string number(long long value) { return std::to_string(value); }

} // namespace

bool readItemList(const std::string& path, std::map<int, Item>& items, AddOrder& order)
{
    // Both results are emptied first, so after a failed open the caller holds no records of an
    // earlier list.
    items.clear();
    order.clear();
    ulv::TextReader file;
    if (!file.open(path))
        return false;
    std::string_view piece;
    while (file.readLine(piece, kItemLineBuffer)) {
        Item item;
        if (!parseItemText(piece, item))
            continue;
        // The key is the count of records kept so far, so a dropped line uses up no number: with
        // lines kept, dropped, kept, the keys are 0 and 1. The order is stored under the same key.
        const int key = static_cast<int>(items.size());
        order[key] = lineAddNames(piece);
        items.emplace(key, std::move(item));
    }
    // The loop also ends on a read error, which must not pass for the end of the list.
    return !file.failed();
}

// Needs the ordered document: a plain json object sorts its keys and the order given by the user
// would be gone. The list index is the key, as in itemsFromJson.
AddOrder addOrderOf(const ordered_json& document)
{
    AddOrder order;
    auto list = document.find("items");
    if (list == document.end() || !list->is_array())
        return order;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const ordered_json& item = (*list)[i];
        // For an item that is not an object, item.end() stands for "no adds", so one test covers
        // both cases and its index is passed over.
        auto adds = item.is_object() ? item.find("adds") : item.end();
        if (adds == item.end() || !adds->is_object())
            continue;
        auto& names = order[static_cast<int>(i)];
        // Names go back to Windows-1252 because orderedAdds looks them up among the record's own
        // byte strings.
        for (const auto& [name, value] : adds->items())
            names.push_back(ulv::utf8ToCp1252(name));
    }
    return order;
}

ordered_json itemsToJson(const std::map<int, Item>& items, const AddOrder& order)
{
    ordered_json list = ordered_json::array();
    for (const auto& [key, item] : items)
        list.push_back(itemToJson(item, order, key));
    ordered_json document;
    document["items"] = std::move(list);
    return document;
}

bool itemsFromJson(const json& document, std::map<int, Item>& items, std::vector<std::string>& errors)
{
    // The caller's list may already hold messages, so success means that none was added here, not
    // that the list is empty.
    std::size_t before = errors.size();
    JsonFields fields(errors);
    items.clear();
    const json* list = fields.recordList(document, "items", "uma lista de itens");
    if (!list)
        return false;
    // operator[] creates the record before it is filled, so a faulty one still takes its place in
    // the map and later indexes do not shift.
    for (std::size_t i = 0; i < list->size(); ++i)
        itemFromJson((*list)[i], items[static_cast<int>(i)], JsonFields::at("items", i), fields);
    return errors.size() == before;
}

bool readLayoutText(const std::map<int, Item>& items, const AddOrder& order, std::string& text,
                    std::vector<std::string>& errors, std::vector<std::string>& warnings)
{
    using Kind = ReadLayoutFault::Kind;
    std::size_t before = errors.size();
    text.clear();
    for (const auto& [key, item] : items) {
        std::string where = JsonFields::at("items", static_cast<std::size_t>(key));
        if (item.meshId != 0)
            warnings.push_back(where + ".meshId: " + number(item.meshId) +
                               ": o layout de leitura não tem essa coluna; quem lê a lista fica com 0");
        std::vector<ReadLayoutFault> faults;
        // The adds are passed in their given order, and a record may come back with several
        // faults, each of which becomes its own message. The text is meant for use only when the
        // function returns true.
        appendReadLayoutLine(text, item, orderedAdds(item, order, key), faults);
        for (const ReadLayoutFault& fault : faults) {
            std::string message;
            switch (fault.kind) {
            case Kind::numberBelowOne:
                message = "o número " + number(item.number) + " é menor que 1: quem lê a lista descarta a linha";
                break;
            case Kind::emptyName:
                message = "o nome está vazio: no layout de leitura a coluna seguinte tomaria o seu lugar";
                break;
            case Kind::nameSeparator:
                message = "o nome " + json(utf8(fault.name)).dump() +
                          " tem espaço ou vírgula, que no layout de leitura separam as colunas";
                break;
            case Kind::addSeparator:
                message = "o efeito " + json(utf8(fault.name)).dump() +
                          " tem espaço ou vírgula, que no layout de leitura separam as colunas";
                break;
            case Kind::lineTooLong:
                message = "a linha teria " + number(static_cast<long long>(fault.length)) +
                          " caracteres; quem lê a lista lê no máximo " + number(kItemLineBuffer - 1) +
                          " de uma vez e toma o resto por outra linha";
                break;
            }
            errors.push_back(where + ": " + message);
        }
    }
    return errors.size() == before;
}

// Strings are printed by dump, in quotes, while keys and add names stand bare, as in: number 5
// name "Elmo"  A 3. The keys of a record's adds are flattened into the same line. at throws when
// the document has no "items", which itemsToJson does supply.
std::string itemsPlainText(const ordered_json& document)
{
    std::string out;
    for (const auto& item : document.at("items")) {
        std::string line;
        for (const auto& [key, value] : item.items()) {
            if (key == "adds") {
                for (const auto& [k, v] : value.items())
                    line += "  " + k + " " + v.dump();
            } else {
                line += (line.empty() ? "" : "  ") + key + " " + value.dump();
            }
        }
        out += line + "\n";
    }
    return out;
}

} // namespace ulv::cli
