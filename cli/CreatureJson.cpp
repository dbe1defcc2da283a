#include "cli/CreatureJson.h"

#include "creatures/MobFields.h"
#include "platform/CharClass.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>

namespace ulv::cli {

namespace {

using ordered_json = nlohmann::ordered_json;
using json = nlohmann::json;

// --- image to JSON ---------------------------------------------------------

ordered_json toJson(std::span<const LayoutField> fields, const unsigned char* base)
{
    ordered_json out = ordered_json::object();
    for (const LayoutField& f : fields) {
        const unsigned char* at = base + f.offset;
        switch (f.kind) {
        case LayoutKind::Integer:
            if (f.count == 1) {
                out[f.name] = ulv::readLittle(at, f.width, f.isSigned);
            } else {
                ordered_json list = ordered_json::array();
                for (int i = 0; i < f.count; ++i)
                    list.push_back(ulv::readLittle(at + i * f.width, f.width, f.isSigned));
                out[f.name] = std::move(list);
            }
            break;
        case LayoutKind::Unused: out[f.name] = hexText(at, f.count); break;
        case LayoutKind::Text: out[f.name] = fixedText(at, f.size()); break;
        case LayoutKind::Record:
            if (f.count == 1) {
                out[f.name] = toJson(f.fields, at);
            } else {
                ordered_json list = ordered_json::array();
                for (int i = 0; i < f.count; ++i)
                    list.push_back(toJson(f.fields, at + i * f.width));
                out[f.name] = std::move(list);
            }
            break;
        }
    }
    return out;
}

// --- JSON to image ---------------------------------------------------------

class Reader {
public:
    explicit Reader(std::vector<std::string>& errors) : errors_(errors) {}

    void object(std::span<const LayoutField> fields, const json& in, unsigned char* base, const std::string& path)
    {
        if (!in.is_object()) {
            fail(path.empty() ? "o documento" : path, "esperado um objeto JSON, não " + describe(in));
            return;
        }
        for (const auto& [key, value] : in.items())
            if (std::none_of(fields.begin(), fields.end(), [&](const LayoutField& f) { return key == f.name; }))
                errors_.push_back("campo desconhecido: " + join(path, key));
        for (const LayoutField& f : fields) {
            std::string name = join(path, f.name);
            auto it = in.find(f.name);
            if (it == in.end()) {
                errors_.push_back("falta o campo " + name);
                continue;
            }
            unsigned char* at = base + f.offset;
            switch (f.kind) {
            case LayoutKind::Integer: integers(f, *it, at, name); break;
            case LayoutKind::Unused: hexBytes(f, *it, at, name); break;
            case LayoutKind::Text: textBytes(f, *it, at, name); break;
            case LayoutKind::Record:
                if (f.count == 1)
                    object(f.fields, *it, at, name);
                else if (list(*it, f.count, name))
                    for (int i = 0; i < f.count; ++i)
                        object(f.fields, (*it)[i], at + i * f.width, name + "[" + std::to_string(i) + "]");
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

    void integers(const LayoutField& f, const json& value, unsigned char* at, const std::string& name)
    {
        if (f.count == 1) {
            integer(f, value, at, name);
        } else if (list(value, f.count, name)) {
            for (int i = 0; i < f.count; ++i)
                integer(f, value[i], at + i * f.width, name + "[" + std::to_string(i) + "]");
        }
    }

    void integer(const LayoutField& f, const json& value, unsigned char* at, const std::string& name)
    {
        int bits = 8 * f.width;
        long long lo = f.isSigned ? -(1ll << (bits - 1)) : 0;
        long long hi = f.isSigned ? (1ll << (bits - 1)) - 1 : (1ll << bits) - 1;
        std::string range = " (de " + std::to_string(lo) + " a " + std::to_string(hi) + ")";
        if (!value.is_number_integer()) {
            fail(name, "esperado um número inteiro" + range + ", não " + describe(value));
            return;
        }
        bool inRange = value.is_number_unsigned() ? value.get<unsigned long long>() <= static_cast<unsigned long long>(hi)
                                                  : value.get<long long>() >= lo && value.get<long long>() <= hi;
        if (!inRange) {
            fail(name, value.dump() + " fora do intervalo" + range);
            return;
        }
        ulv::writeLittle(at, f.width, value.get<long long>());
    }

    void hexBytes(const LayoutField& f, const json& value, unsigned char* at, const std::string& name)
    {
        std::string expected = "esperado um texto de " + std::to_string(2 * f.count) + " dígitos hexadecimais";
        if (!value.is_string()) {
            fail(name, expected + ", não " + describe(value));
            return;
        }
        const std::string& text = value.get_ref<const std::string&>();
        bool ok = text.size() == static_cast<std::size_t>(2 * f.count) &&
                  std::all_of(text.begin(), text.end(), [](char c) { return hexValue(c) >= 0; });
        if (!ok) {
            fail(name, expected + ", não " + describe(value));
            return;
        }
        for (int i = 0; i < f.count; ++i)
            at[i] = static_cast<unsigned char>(hexValue(text[2 * i]) * 16 + hexValue(text[2 * i + 1]));
    }

    void textBytes(const LayoutField& f, const json& value, unsigned char* at, const std::string& name)
    {
        if (!value.is_string()) {
            fail(name, "esperado um texto, não " + describe(value));
            return;
        }
        const std::string& text = value.get_ref<const std::string&>();
        std::string bytes = ulv::utf8ToCp1252(text);
        if (ulv::cp1252ToUtf8(bytes) != text) {
            fail(name, "tem caracteres fora do código de página Windows-1252");
            return;
        }
        if (bytes.size() > f.size()) {
            fail(name, "tem " + std::to_string(bytes.size()) + " bytes; cabem " + std::to_string(f.size()));
            return;
        }
        std::memset(at, 0, f.size());
        std::memcpy(at, bytes.data(), bytes.size());
    }

    std::vector<std::string>& errors_;
};

// --- plain listing ---------------------------------------------------------

void plainLines(const ordered_json& value, const std::string& path, std::string& out)
{
    auto row = [&](const std::string& text) {
        out += path;
        out.append(path.size() < 24 ? 24 - path.size() : 1, ' ');
        out += text;
        out += '\n';
    };
    if (value.is_object() && path.find('[') != std::string::npos) {
        std::string text; // an item slot: all its fields on one row
        for (const auto& [key, v] : value.items())
            text += (text.empty() ? "" : "  ") + key + " " + v.dump();
        row(text);
    } else if (value.is_object()) {
        for (const auto& [key, v] : value.items())
            plainLines(v, path.empty() ? key : path + "." + key, out);
    } else if (value.is_array() && !value.empty() && value.front().is_object()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            plainLines(value[i], path + "[" + std::to_string(i) + "]", out);
    } else if (value.is_array()) {
        std::string text;
        for (const auto& v : value)
            text.append(text.empty() ? "" : " ").append(v.dump());
        row(text);
    } else if (value.is_string() && path.starts_with("unused")) {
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
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += kDigits[at[i] >> 4];
        text += kDigits[at[i] & 0xF];
    }
    return text;
}

std::string fixedText(const unsigned char* at, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(at);
    std::size_t length = ::strnlen(bytes, size);
    bool tailIsZero = std::all_of(at + length, at + size, [](unsigned char b) { return b == 0; });
    return ulv::cp1252ToUtf8(std::string_view(bytes, tailIsZero ? length : size));
}

ordered_json creatureToJson(std::string_view image)
{
    return toJson(kMobLayout, reinterpret_cast<const unsigned char*>(image.data()));
}

bool creatureFromJson(const json& document, std::string& image, std::vector<std::string>& errors)
{
    image.assign(kMobFileSize, '\0');
    std::size_t before = errors.size();
    Reader(errors).object(kMobLayout, document, reinterpret_cast<unsigned char*>(image.data()), "");
    return errors.size() == before;
}

std::string plainText(const ordered_json& document)
{
    std::string out;
    plainLines(document, "", out);
    return out;
}

} // namespace ulv::cli
