/*
 * Copies a creature image into a Mob and walks the kMobFields table to build JSON, or walks the
 * same table over a JSON document to fill a Mob and copy it out as an image. Names, order, widths
 * and ranges come from that table, so a field added there takes part in both directions. The
 * reading side goes on after a fault and gathers its messages in the caller's list. The plain
 * listing is made from the JSON alone and never sees the record. fixedText and textBytes mirror
 * each other, as do hexText and hexBytes, so a change to one side needs the other.
 */
#include "cli/CreatureJson.h"

#include "creatures/MobFields.h"
#include "platform/CharClass.h"
#include "platform/CodePage.h"
#include "platform/Hex.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>

namespace ulv::cli {

namespace {

using ordered_json = nlohmann::ordered_json;
using json = nlohmann::json;

using MobFields = std::span<const Field<Mob>>;

// The image must hold at least sizeof(Mob) bytes: the size is not checked here. Copying, rather
// than casting the pointer, avoids any demand on the alignment of the view's data.
Mob recordOf(std::string_view image)
{
    Mob record;
    std::memcpy(&record, image.data(), sizeof record);
    return record;
}

// --- record to JSON --------------------------------------------------------

// A number, a list of numbers, or a text or kept run, of element `i` of its group.
ordered_json valueOf(const Field<Mob>& f, const Mob& record, int i)
{
    if (f.kind == FieldKind::Text) {
        const std::string bytes = f.bytes(record);
        return fixedText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    }
    if (f.kind == FieldKind::Kept) {
        const std::string bytes = f.bytes(record);
        return hexText(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    }
    // Only a single number uses `i`. A list counts its own elements with `k`, and text and kept
    // runs are read without an index.
    if (f.count == 1)
        return f.get(record, i);
    ordered_json list = ordered_json::array();
    for (int k = 0; k < f.count; ++k)
        list.push_back(f.get(record, k));
    return list;
}

ordered_json toJson(MobFields fields, const Mob& record, int element)
{
    ordered_json out = ordered_json::object();
    for (const Field<Mob>& f : fields) {
        const std::string name(f.name);
        if (f.kind != FieldKind::Group) {
            out[name] = valueOf(f, record, element);
        } else if (f.count == 1) {
            // A nested group starts again at element 0; the outer `element` is not handed down.
            out[name] = toJson(f.fields, record, 0);
        } else {
            ordered_json list = ordered_json::array();
            for (int i = 0; i < f.count; ++i)
                list.push_back(toJson(f.fields, record, i));
            out[name] = std::move(list);
        }
    }
    return out;
}

// --- JSON to record --------------------------------------------------------

class Reader {
public:
    // Holds a reference to the caller's list, which must outlive the reader; messages are added
    // after those already there.
    explicit Reader(std::vector<std::string>& errors) : errors_(errors) {}

    // The fields of element `element` of their group (0 at the top).
    void object(MobFields fields, const json& in, Mob& record, int element, const std::string& path)
    {
        // Stops here with one message, instead of reporting every field of the group as missing.
        if (!in.is_object()) {
            fail(path.empty() ? "o documento" : path, "esperado um objeto JSON, não " + describe(in));
            return;
        }
        // An unknown key is reported but does not stop the known fields from being read. The added
        // message is enough to make creatureFromJson return false.
        for (const auto& [key, value] : in.items())
            if (std::none_of(fields.begin(), fields.end(), [&](const Field<Mob>& f) { return key == f.name; }))
                errors_.push_back("campo desconhecido: " + join(path, key));
        for (const Field<Mob>& f : fields) {
            std::string name = join(path, std::string(f.name));
            auto it = in.find(std::string(f.name));
            if (it == in.end()) {
                errors_.push_back("falta o campo " + name);
                continue;
            }
            switch (f.kind) {
            case FieldKind::Number: integers(f, *it, record, element, name); break;
            case FieldKind::Kept: hexBytes(f, *it, record, name); break;
            case FieldKind::Text: textBytes(f, *it, record, name); break;
            case FieldKind::Group:
                // The length is checked by list() before the loop, because indexing a const JSON
                // array past its end is undefined.
                if (f.count == 1)
                    object(f.fields, *it, record, 0, name);
                else if (list(*it, f.count, name))
                    for (int i = 0; i < f.count; ++i)
                        object(f.fields, (*it)[i], record, i, name + "[" + std::to_string(i) + "]");
                break;
            }
        }
    }

private:
    static std::string join(const std::string& path, const std::string& key)
    {
        return path.empty() ? key : path + "." + key;
    }

    static std::string describe(const json& value)
    {
        std::string text = value.dump();
        // A dump of 41 bytes or more becomes its first 37 and three dots, so the quoted value
        // takes at most 40 bytes of a message.
        return text.size() > 40 ? text.substr(0, 37) + "..." : text;
    }

    void fail(const std::string& field, const std::string& message) { errors_.push_back(field + ": " + message); }

    bool list(const json& value, int count, const std::string& name)
    {
        if (value.is_array() && value.size() == static_cast<std::size_t>(count))
            return true;
        fail(name, "esperada uma lista de " + std::to_string(count) + " valores, não " + describe(value));
        return false;
    }

    void integers(const Field<Mob>& f, const json& value, Mob& record, int element, const std::string& name)
    {
        // A single number is stored at the group's `element`; a list is stored at its own indices,
        // as valueOf reads them.
        if (f.count == 1) {
            integer(f, value, record, element, name);
        } else if (list(value, f.count, name)) {
            for (int i = 0; i < f.count; ++i)
                integer(f, value[i], record, i, name + "[" + std::to_string(i) + "]");
        }
    }

    // Within the range the member's type holds.
    void integer(const Field<Mob>& f, const json& value, Mob& record, int i, const std::string& name)
    {
        const NumberRange range = f.range();
        std::string text = " (de " + std::to_string(range.min) + " a " + std::to_string(range.max) + ")";
        // A number written with a fraction, such as 3.0, is a float to the JSON library and is
        // refused even when it is whole.
        if (!value.is_number_integer()) {
            fail(name, "esperado um número inteiro" + text + ", não " + describe(value));
            return;
        }
        // The parser keeps non-negative integers as unsigned. Comparing them unsigned stops
        // 18446744073709551615 from turning into -1 and passing as in range. This branch tests
        // only the maximum, so it relies on a range whose minimum is not above zero.
        bool inRange = value.is_number_unsigned()
                           ? value.get<unsigned long long>() <= static_cast<unsigned long long>(range.max)
                           : range.holds(value.get<long long>());
        if (!inRange) {
            fail(name, value.dump() + " fora do intervalo" + text);
            return;
        }
        f.set(record, i, value.get<long long>());
    }

    void hexBytes(const Field<Mob>& f, const json& value, Mob& record, const std::string& name)
    {
        std::string expected = "esperado um texto de " + std::to_string(2 * f.width) + " dígitos hexadecimais";
        if (!value.is_string()) {
            fail(name, expected + ", não " + describe(value));
            return;
        }
        const std::string& text = value.get_ref<const std::string&>();
        bool ok = text.size() == static_cast<std::size_t>(2 * f.width) &&
                  std::all_of(text.begin(), text.end(), [](char c) { return hexValue(c) >= 0; });
        if (!ok) {
            fail(name, expected + ", não " + describe(value));
            return;
        }
        std::string bytes(std::size_t(f.width), '\0');
        // The first digit of a pair is the high half: "1f" gives 1 * 16 + 15 = 31. The length
        // check above keeps 2 * i + 1 inside the text.
        for (int i = 0; i < f.width; ++i)
            bytes[std::size_t(i)] = static_cast<char>(hexValue(text[2 * i]) * 16 + hexValue(text[2 * i + 1]));
        f.setBytes(record, bytes);
    }

    void textBytes(const Field<Mob>& f, const json& value, Mob& record, const std::string& name)
    {
        if (!value.is_string()) {
            fail(name, "esperado um texto, não " + describe(value));
            return;
        }
        const std::string& text = value.get_ref<const std::string&>();
        // Converting back and comparing finds characters the code page lacks, since they do not
        // come back the same. The size is measured after conversion: "ç" is two bytes in UTF-8 but
        // one here.
        std::string bytes = ulv::utf8ToCp1252(text);
        if (ulv::cp1252ToUtf8(bytes) != text) {
            fail(name, "tem caracteres fora do código de página Windows-1252");
            return;
        }
        if (bytes.size() > f.size()) {
            fail(name, "tem " + std::to_string(bytes.size()) + " bytes; cabem " + std::to_string(f.size()));
            return;
        }
        // The text ends at a NUL: what follows one is kept only in the whole
        // field's bytes, the form 'creature show' gives to bytes after the end.
        if (bytes.find('\0') != std::string::npos && bytes.size() != f.size()) {
            fail(name, "tem um caractere nulo (\\u0000), onde o texto acaba; só um texto de " +
                           std::to_string(f.size()) + " bytes, como 'creature show' o dá, guarda bytes depois do fim");
            return;
        }
        f.setBytes(record, bytes);
    }

    std::vector<std::string>& errors_;
};

// --- plain listing ---------------------------------------------------------

void plainLines(const ordered_json& value, const std::string& path, std::string& out)
{
    // Values start at column 24: a path of 10 characters gets 14 spaces. A path of 24 or more gets
    // one, so it never runs into its value.
    auto row = [&](const std::string& text) {
        out += path;
        out.append(path.size() < 24 ? 24 - path.size() : 1, ' ');
        out += text;
        out += '\n';
    };
    // Must come before the general object case, which would give each field of the slot a line of
    // its own.
    if (value.is_object() && path.find('[') != std::string::npos) {
        std::string text; // an item slot: all its fields on one row
        for (const auto& [key, v] : value.items())
            text += (text.empty() ? "" : "  ") + key + " " + v.dump();
        row(text);
    } else if (value.is_object()) {
        for (const auto& [key, v] : value.items())
            plainLines(v, path.empty() ? key : path + "." + key, out);
    } else if (value.is_array() && !value.empty() && value.front().is_object()) {
        // The index put in the path, as in "name[0]", is what sends each element to the one-row
        // case above. The test for an empty array comes before front(), which needs an element; an
        // empty array falls to the next case and prints a row without values.
        for (std::size_t i = 0; i < value.size(); ++i)
            plainLines(value[i], path + "[" + std::to_string(i) + "]", out);
    } else if (value.is_array()) {
        std::string text;
        for (const auto& v : value)
            text.append(text.empty() ? "" : " ").append(v.dump());
        row(text);
    } else if (value.is_string() && path.starts_with("unused")) {
        // Splits the digits into bytes for reading: "00ff10" is shown as 00 ff 10, without the
        // quotes dump() would add.
        std::string hex = value.get<std::string>(), text;
        for (std::size_t i = 0; i < hex.size(); i += 2)
            text += (text.empty() ? "" : " ") + hex.substr(i, 2);
        row(text);
    } else {
        row(value.dump());
    }
}

} // namespace

std::string hexText(const unsigned char* at, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        appendHexByte(text, at[i]);
    return text;
}

std::string fixedText(const unsigned char* at, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(at);
    // The search is bounded because a text filling the whole field has no terminator.
    std::size_t length = ::strnlen(bytes, size);
    bool tailIsZero = std::all_of(at + length, at + size, [](unsigned char b) { return b == 0; });
    // In a six-byte field, 41 42 00 00 00 00 gives "AB", while 41 42 00 43 00 00 gives all six
    // bytes, NULs included. textBytes accepts the second form because its length equals the
    // field's.
    return ulv::cp1252ToUtf8(std::string_view(bytes, tailIsZero ? length : size));
}

ordered_json creatureToJson(std::string_view image)
{
    return toJson(kMobFields, recordOf(image), 0);
}

bool creatureFromJson(const json& document, std::string& image, std::vector<std::string>& errors)
{
    // Zeroed first, so that a field that is missing or refused holds zeros and not indeterminate
    // bytes.
    Mob record{};
    std::size_t before = errors.size();
    Reader(errors).object(kMobFields, document, record, 0, "");
    // The image is replaced even when faults were found, so it is usable only if the result is
    // true. That result counts only messages added by this call, not those the list held before.
    image.assign(reinterpret_cast<const char*>(&record), sizeof record);
    return errors.size() == before;
}

std::string plainText(const ordered_json& document)
{
    std::string out;
    plainLines(document, "", out);
    return out;
}

} // namespace ulv::cli
