/*
 * Checks JSON values against the shape and type a record needs and gathers the messages in the
 * caller's vector, held by reference, so that vector must outlive the object. Fields are named by
 * a path built from at and join, such as items[3].name. The value readers leave their output alone
 * on failure. A true result from object speaks only of the value being an object: unknown and
 * absent keys go to the vector alone, so a caller must look there too.
 */
#include "cli/JsonFields.h"

#include "platform/CodePage.h"

#include <algorithm>

namespace ulv::cli {

using json = nlohmann::json;

std::string describeJson(const json& value)
{
    std::string text = value.dump();
    // A 41-byte rendering becomes its first 37 bytes plus three dots, 40 in all; one of exactly 40
    // stays whole.
    return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

std::string JsonFields::join(const std::string& name, std::string_view key)
{
    return name.empty() ? std::string(key) : name + "." + std::string(key);
}

std::string JsonFields::at(const std::string& name, std::size_t i)
{
    return name + "[" + std::to_string(i) + "]";
}

const nlohmann::json* JsonFields::recordList(const nlohmann::json& document, const char* key,
                                             const std::string& expected)
{
    if (!object(document, {key}, ""))
        return nullptr;
    auto list = document.find(key);
    // Returns without a message because object() has already recorded the absent key.
    if (list == document.end())
        return nullptr;
    if (!list->is_array()) {
        fail(key, "esperada " + expected + ", não " + describeJson(*list));
        return nullptr;
    }
    // The pointer leads into `document` and is valid only while that document lives unchanged.
    return &*list;
}

bool JsonFields::object(const json& value, const std::vector<std::string>& keys, const std::string& name)
{
    if (!value.is_object()) {
        fail(name.empty() ? "o documento" : name, "esperado um objeto JSON, não " + describeJson(value));
        return false;
    }
    for (const auto& item : value.items())
        if (std::find(keys.begin(), keys.end(), item.key()) == keys.end())
            errors_.push_back("campo desconhecido: " + join(name, item.key()));
    for (const std::string& k : keys)
        if (!value.contains(k))
            errors_.push_back("falta o campo " + join(name, k));
    return true;
}

bool JsonFields::list(const json& value, std::size_t count, const std::string& name)
{
    if (value.is_array() && value.size() == count)
        return true;
    fail(name, "esperada uma lista de " + std::to_string(count) + " valores, não " + describeJson(value));
    return false;
}

bool JsonFields::integer(const json& value, long long lo, long long hi, const std::string& name, long long& out)
{
    std::string range = " (de " + std::to_string(lo) + " a " + std::to_string(hi) + ")";
    if (!value.is_number_integer()) {
        fail(name, "esperado um número inteiro" + range + ", não " + describeJson(value));
        return false;
    }
    bool inRange = value.is_number_unsigned() ? value.get<unsigned long long>() <= static_cast<unsigned long long>(hi)
                                              : value.get<long long>() >= lo && value.get<long long>() <= hi;
    if (!inRange) {
        fail(name, value.dump() + " fora do intervalo" + range);
        return false;
    }
    out = value.get<long long>();
    return true;
}

bool JsonFields::text(const json& value, std::size_t maxBytes, const std::string& name, std::string& bytes)
{
    if (!value.is_string()) {
        fail(name, "esperado um texto, não " + describeJson(value));
        return false;
    }
    const std::string& text = value.get_ref<const std::string&>();
    std::string converted = ulv::utf8ToCp1252(text);
    // The round trip detects loss: a character the code page lacks does not come back the same, so
    // the texts differ.
    if (ulv::cp1252ToUtf8(converted) != text) {
        fail(name, "tem caracteres fora do código de página Windows-1252");
        return false;
    }
    // The length 3 is needed because the set begins with a zero character, which would otherwise
    // end it at once.
    if (converted.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos) {
        fail(name, "tem uma quebra de linha ou um caractere nulo, que uma linha do arquivo não guarda");
        return false;
    }
    // The limit counts converted bytes: "maçã" is 6 bytes in UTF-8 but 4 here, so it fits a limit
    // of 4.
    if (converted.size() > maxBytes) {
        fail(name, "tem " + std::to_string(converted.size()) + " bytes; cabem " + std::to_string(maxBytes));
        return false;
    }
    bytes = std::move(converted);
    return true;
}

} // namespace ulv::cli
