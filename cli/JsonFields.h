#pragma once
// Reading records back from JSON, field by field: every faulty field is named
// in one message and reading goes on, so that one run lists every fault.

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ulv::cli {

class JsonFields {
public:
    explicit JsonFields(std::vector<std::string>& errors) : errors_(errors) {}

    // Whether `value` is an object; names each key it holds beyond `keys` and
    // each of `keys` it lacks. False (and no key named) when it is no object.
    bool object(const nlohmann::json& value, const std::vector<std::string>& keys, const std::string& name);
    bool object(const nlohmann::json& value, std::initializer_list<const char*> keys, const std::string& name)
    {
        return object(value, std::vector<std::string>(keys.begin(), keys.end()), name);
    }
    // The list under `key`, the only key of `document` (a document of
    // records: {"items": [...]}); null, with the fault named, when there is
    // none. `expected` says what the list holds ("uma lista de itens").
    const nlohmann::json* recordList(const nlohmann::json& document, const char* key, const std::string& expected);
    // Whether `value` is a list of exactly `count` values.
    bool list(const nlohmann::json& value, std::size_t count, const std::string& name);
    // An integer within lo..hi, into `out`; `out` is left alone otherwise.
    bool integer(const nlohmann::json& value, long long lo, long long hi, const std::string& name, long long& out);
    // A text of at most `maxBytes` bytes in the files' code page, into `bytes`.
    // Line breaks and zero characters are refused: no line of a list can hold
    // them, and a line break would start a line of its own.
    bool text(const nlohmann::json& value, std::size_t maxBytes, const std::string& name, std::string& bytes);

    void fail(const std::string& name, const std::string& message) { errors_.push_back(name + ": " + message); }

    // "name.key", or "key" at the top.
    static std::string join(const std::string& name, std::string_view key);
    // "name[i]".
    static std::string at(const std::string& name, std::size_t i);

    template <typename T>
    bool integer(const nlohmann::json& value, const std::string& name, T& out, long long lo, long long hi)
    {
        long long v = 0;
        if (!integer(value, lo, hi, name, v))
            return false;
        out = static_cast<T>(v);
        return true;
    }

private:
    std::vector<std::string>& errors_;
};

// A short rendering of a JSON value for messages.
std::string describeJson(const nlohmann::json& value);

} // namespace ulv::cli
