#include "cli/JsonInput.h"

#include "cli/Files.h"
#include "platform/CharClass.h"
#include "platform/ControlText.h"
#include "platform/Hex.h"

#include <cstdio>
#include <iostream>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ulv::cli {

namespace {

using ordered_json = nlohmann::ordered_json;

// The deepest nesting of the text, counted without parsing it, so that a
// hostile document never reaches a reader that recurses.
int nestingDepth(const std::string& text)
{
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

std::string hexByte(unsigned char c)
{
    std::string text;
    ulv::appendHexByte(text, c);
    return text;
}

// "linha L, coluna C" of the byte at `stop`, the column in characters.
std::string placeOf(const std::string& text, std::size_t stop)
{
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < std::min(stop, text.size()); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "linha " + std::to_string(line) + ", coluna " + std::to_string(column);
}

// What makes a text no JSON token, as the reader's lexer tells them apart.
enum class Fault { none, utf8, control, escape, string, number, literal, byteOrderMark };

const char* saidOf(Fault fault)
{
    switch (fault) {
    case Fault::utf8: return "um byte que não é UTF-8";
    case Fault::control: return "um caractere de controle sem escape dentro de um texto";
    case Fault::escape: return "um escape \\u inválido";
    case Fault::string: return "um texto inválido";
    case Fault::number: return "um número inválido";
    case Fault::literal: return "um valor inválido";
    case Fault::byteOrderMark:
    case Fault::none: break;
    }
    return "erro de sintaxe";
}

// The first byte at which the text stops being a run of JSON tokens, read by
// the rules of the reader's lexer (which the reader's byte position points
// at), or none before the end of the input (its end or a zero byte).
class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    Fault fault() const { return fault_; }
    std::size_t at() const { return at_; }

    void run()
    {
        std::size_t i = 0;
        if (byte(0) == 0xEF) {
            if (byte(1) != 0xBB)
                return stop(1, Fault::byteOrderMark);
            if (byte(2) != 0xBF)
                return stop(2, Fault::byteOrderMark);
            i = 3;
        }
        for (;;) {
            while (byte(i) == ' ' || byte(i) == '\t' || byte(i) == '\n' || byte(i) == '\r')
                ++i;
            const int c = byte(i);
            if (c < 0 || c == 0)
                return;
            if (c == '[' || c == ']' || c == '{' || c == '}' || c == ':' || c == ',') {
                ++i;
            } else if (c == 't' || c == 'f' || c == 'n') {
                const std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : "null";
                for (std::size_t k = 1; k < word.size(); ++k)
                    if (byte(i + k) != word[k])
                        return stop(i + k, Fault::literal);
                i += word.size();
            } else if (c == '"') {
                if (!string(i))
                    return;
            } else if (c == '-' || isDigit(c)) {
                if (!number(i))
                    return;
            } else {
                return stop(i, Fault::literal);
            }
        }
    }

private:
    // The byte at `i`, or -1 past the end.
    int byte(std::size_t i) const { return i < text_.size() ? static_cast<unsigned char>(text_[i]) : -1; }
    static bool isDigit(int c) { return c >= '0' && c <= '9'; }

    void stop(std::size_t at, Fault fault)
    {
        at_ = std::min(at, text_.size());
        fault_ = fault;
    }
    bool fail(std::size_t at, Fault fault)
    {
        stop(at, fault);
        return false;
    }

    // Moves `i` past a number; false at a fault.
    bool number(std::size_t& i)
    {
        if (byte(i) == '-')
            ++i;
        if (byte(i) == '0')
            ++i;
        else if (isDigit(byte(i)))
            while (isDigit(byte(i)))
                ++i;
        else
            return fail(i, Fault::number);
        if (byte(i) == '.') {
            ++i;
            if (!isDigit(byte(i)))
                return fail(i, Fault::number);
            while (isDigit(byte(i)))
                ++i;
        }
        if (byte(i) == 'e' || byte(i) == 'E') {
            ++i;
            if (byte(i) == '+' || byte(i) == '-')
                ++i;
            if (!isDigit(byte(i)))
                return fail(i, Fault::number);
            while (isDigit(byte(i)))
                ++i;
        }
        return true;
    }

    // The four hex digits of a \u escape from `i`; -1 after a fault.
    long codePoint(std::size_t i)
    {
        long value = 0;
        for (std::size_t k = i; k < i + 4; ++k) {
            const int c = byte(k);
            const int digit = c < 0 ? -1 : hexValue(static_cast<char>(c));
            if (digit < 0) {
                stop(k, Fault::escape);
                return -1;
            }
            value = value * 16 + digit;
        }
        return value;
    }

    // Moves `i` past a UTF-8 sequence of a lead byte and `more` continuation
    // bytes, the first of them within first..last; false at a fault.
    bool sequence(std::size_t& i, int more, int first, int last)
    {
        for (int k = 1; k <= more; ++k) {
            const int c = byte(i + static_cast<std::size_t>(k));
            if (k == 1 ? c < first || c > last : c < 0x80 || c > 0xBF)
                return fail(i + static_cast<std::size_t>(k), Fault::utf8);
        }
        i += static_cast<std::size_t>(more) + 1;
        return true;
    }

    // Moves `i` past the UTF-8 sequence of a byte of 0x80 or above (RFC 3629's
    // ranges); false at a fault.
    bool utf8(std::size_t& i)
    {
        const int c = byte(i);
        if (c >= 0xC2 && c <= 0xDF)
            return sequence(i, 1, 0x80, 0xBF);
        if (c == 0xE0)
            return sequence(i, 2, 0xA0, 0xBF);
        if (c == 0xED)
            return sequence(i, 2, 0x80, 0x9F);
        if (c >= 0xE1 && c <= 0xEF)
            return sequence(i, 2, 0x80, 0xBF);
        if (c == 0xF0)
            return sequence(i, 3, 0x90, 0xBF);
        if (c >= 0xF1 && c <= 0xF3)
            return sequence(i, 3, 0x80, 0xBF);
        if (c == 0xF4)
            return sequence(i, 3, 0x80, 0x8F);
        return fail(i, Fault::utf8);
    }

    // Moves `i` past a string from its opening quote; false at a fault.
    bool string(std::size_t& i)
    {
        for (++i;;) {
            const int c = byte(i);
            if (c < 0)
                return fail(i, Fault::string);
            if (c == '"') {
                ++i;
                return true;
            }
            if (c == '\\') {
                const int e = byte(i + 1);
                if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't') {
                    i += 2;
                    continue;
                }
                if (e != 'u')
                    return fail(i + 1, Fault::string);
                const long high = codePoint(i + 2);
                if (high < 0)
                    return false;
                if (high >= 0xDC00 && high <= 0xDFFF)
                    return fail(i + 5, Fault::escape);
                if (high >= 0xD800 && high <= 0xDBFF) {
                    if (byte(i + 6) != '\\')
                        return fail(i + 6, Fault::escape);
                    if (byte(i + 7) != 'u')
                        return fail(i + 7, Fault::escape);
                    const long low = codePoint(i + 8);
                    if (low < 0)
                        return false;
                    if (low < 0xDC00 || low > 0xDFFF)
                        return fail(i + 11, Fault::escape);
                    i += 12;
                } else {
                    i += 6;
                }
                continue;
            }
            if (c < 0x20)
                return fail(i, Fault::control);
            if (c < 0x80)
                ++i;
            else if (!utf8(i))
                return false;
        }
    }

    std::string_view text_;
    Fault fault_ = Fault::none;
    std::size_t at_ = 0;
};

// Follows the reader through the document: whether a whole value has been
// read, and where and on what the reader stopped.
class Watcher : public nlohmann::json_sax<ordered_json> {
public:
    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return ++depth_, true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return --depth_, value(); }
    bool start_array(std::size_t) override { return ++depth_, true; }
    bool end_array() override { return --depth_, value(); }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& error) override
    {
        position_ = position;
        lastToken_ = lastToken;
        overflow_ = error.id == kNumberOverflow;
        return false;
    }

    bool complete() const { return complete_; }
    bool overflow() const { return overflow_; }
    std::size_t position() const { return position_; }
    // The text the reader read of the token it stopped on, with a control
    // character written <U+000A>.
    const std::string& lastToken() const { return lastToken_; }

private:
    static constexpr int kNumberOverflow = 406;

    bool value()
    {
        complete_ = depth_ == 0;
        return true;
    }

    int depth_ = 0;
    bool complete_ = false, overflow_ = false;
    std::size_t position_ = 0;
    std::string lastToken_;
};

// The token the reader stopped on as a message shows it, its last 37
// characters when it is long; a byte that is no UTF-8 in hex where that is
// the fault, and controls escaped as every text from a file is
// (escapeControlText).
std::string shownToken(const std::string& read, bool hexHighBytes)
{
    std::string near;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const auto c = static_cast<unsigned char>(read[i]);
        unsigned code = 0;
        if (read.compare(i, 5, "<U+00") == 0 && i + 8 <= read.size() && read[i + 7] == '>' &&
            std::sscanf(read.c_str() + i + 5, "%2x", &code) == 1) {
            near += static_cast<char>(code);
            i += 7;
        } else if (c >= 0x80 && hexHighBytes) {
            near += "\\x" + hexByte(c);
        } else {
            near += static_cast<char>(c);
        }
    }
    near = escapeControlText(near);
    if (near.size() > 40)
        near = "..." + near.substr(near.size() - 37);
    return near;
}

// Builds the document as the reader goes, refusing what the plain reader
// would take silently: a key given twice in one object (the plain reader
// keeps the last value) and a key with a NUL character, which no field of
// ours is named by. (A text value may hold one: a creature's text gives the
// bytes after its end that way; each reader says where a NUL may go.) Each member is appended without a search, as the
// keys seen are kept in a hash set, so that an object of many keys reads in linear time (the ordered map searches its
// members on every insertion).
class Builder : public nlohmann::json_sax<ordered_json> {
public:
    explicit Builder(ordered_json& root) : root_(root) {}

    bool null() override { return put(nullptr); }
    bool boolean(bool v) override { return put(v); }
    bool number_integer(number_integer_t v) override { return put(v); }
    bool number_unsigned(number_unsigned_t v) override { return put(v); }
    bool number_float(number_float_t v, const string_t&) override { return put(v); }
    bool string(string_t& v) override { return put(std::move(v)); }
    bool binary(binary_t& v) override { return put(ordered_json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return open(ordered_json::object()); }
    bool key(string_t& k) override
    {
        Level& level = levels_.back();
        if (k.find('\0') != string_t::npos)
            return refuse("um nome de campo em " + (level.name.empty() ? std::string("o documento") : level.name) +
                          " tem um caractere nulo (\\u0000)");
        if (!level.keys.insert(k).second)
            return refuse("o campo " + joined(level.name, k) + " aparece mais de uma vez");
        level.key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(ordered_json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    // Why the document was refused although it is JSON; empty when it was not.
    const std::string& refusal() const { return refusal_; }

private:
    struct Level {
        ordered_json* value;
        std::string name; // as the readers name fields: "entries[2].Leader"
        std::unordered_set<std::string> keys;
        std::string key; // the key whose value comes next
    };

    static std::string joined(const std::string& name, const std::string& key)
    {
        return name.empty() ? key : name + "." + key;
    }

    // The name of the value that comes next.
    std::string valueName() const
    {
        if (levels_.empty())
            return "o documento";
        const Level& level = levels_.back();
        if (level.value->is_object())
            return joined(level.name, level.key);
        return level.name + "[" + std::to_string(level.value->size()) + "]";
    }

    bool refuse(std::string why)
    {
        refusal_ = std::move(why);
        return false;
    }

    // Puts the next value in place; a container's members do not move while
    // its last member is being read, so the pointers of the levels stay good.
    ordered_json* place(ordered_json&& v)
    {
        if (levels_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        ordered_json& parent = *levels_.back().value;
        if (parent.is_array()) {
            parent.get_ref<ordered_json::array_t&>().push_back(std::move(v));
            return &parent.get_ref<ordered_json::array_t&>().back();
        }
        auto& members = static_cast<ordered_json::object_t::Container&>(parent.get_ref<ordered_json::object_t&>());
        members.emplace_back(levels_.back().key, std::move(v));
        return &members.back().second;
    }

    bool put(ordered_json&& v)
    {
        place(std::move(v));
        return true;
    }

    bool open(ordered_json&& container)
    {
        std::string name = levels_.empty() ? std::string() : valueName();
        levels_.push_back({place(std::move(container)), std::move(name), {}, {}});
        return true;
    }

    bool close()
    {
        levels_.pop_back();
        return true;
    }

    ordered_json& root_;
    std::vector<Level> levels_;
    std::string refusal_;
};

} // namespace

std::string jsonFault(const std::string& text)
{
    Watcher watcher;
    if (ordered_json::sax_parse(text, &watcher))
        return "";
    const std::string& read = watcher.lastToken();
    if (watcher.overflow()) {
        // A number beyond what a double holds.
        const std::size_t at = text.find(read);
        return (at == std::string::npos ? "" : placeOf(text, at) + ": ") + "um número grande demais: " + read;
    }
    const std::size_t byte = watcher.position();
    const std::size_t stop = std::min(std::max<std::size_t>(byte, 1), text.size() + 1) - 1;
    Lexer lexer(text);
    lexer.run();
    // The reader stopped on a token that is none, or on a good token where
    // the document allows none.
    const bool lexical = lexer.fault() != Fault::none && lexer.at() == stop;
    std::string said;
    if (watcher.complete())
        said = "há algo depois do fim do documento";
    else if (lexical)
        said = saidOf(lexer.fault());
    else if (stop >= text.size() || text[stop] == '\0')
        said = "o documento acaba antes de se fechar";
    else
        said = "um símbolo inesperado";
    const std::string near = lexical ? shownToken(read, lexer.fault() == Fault::utf8) : "";
    return placeOf(text, stop) + ": " + said + (near.empty() ? "" : " perto de '" + near + "'");
}

bool readJsonInput(const std::string& path, ordered_json& document)
{
    std::string text;
    if (!readInput(path, text)) {
        cannotRead(path);
        return false;
    }
    return parseJson(path, text, document);
}

bool parseJson(const std::string& path, const std::string& text, ordered_json& document)
{
    if (nestingDepth(text) > kMaxJsonDepth) {
        std::cerr << "ulv: " << path << ": o JSON tem mais de " << kMaxJsonDepth
                  << " níveis de listas e objetos aninhados; nenhum documento do ulv passa de 4\n";
        return false;
    }
    Builder builder(document);
    if (ordered_json::sax_parse(text, &builder))
        return true;
    document = ordered_json();
    if (!builder.refusal().empty()) {
        std::cerr << "ulv: " << path << ": " << builder.refusal() << "\n";
        return false;
    }
    std::cerr << "ulv: " << path << " não é um JSON válido: " << jsonFault(text) << "\n";
    return false;
}

} // namespace ulv::cli
