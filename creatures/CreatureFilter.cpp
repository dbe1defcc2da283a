/*
 * Turns a filter expression into terms and tests creature records against them. parse cuts the
 * expression at white space, finds each term's column through columnNamed and stores the value
 * either as a number or as Windows-1252 text. matches later chooses between the two by the same
 * test, whether the column is a number and the operator is not "~", so the two conditions must
 * change together. Only "~" and column names ignore case; the other text comparisons are of exact
 * bytes.
 */
#include "creatures/CreatureFilter.h"

#include "platform/CharClass.h"
#include "platform/CodePage.h"

#include <charconv>
#include <cstring>

namespace ulv {
namespace {

// Windows-1252 letters in one case: ASCII and the accented letters, whose
// capitals lie 32 below them (but for the multiplication sign).
char folded(char c)
{
    // Without the unsigned byte, accented letters would be negative where char is signed and miss
    // the range. 0xC9 (É) becomes 0xE9 (é).
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
        return static_cast<char>(byte + 32);
    return c;
}

bool containsFolded(std::string_view text, std::string_view part)
{
    if (part.size() > text.size())
        return false;
    // An empty part is found at once, even in an empty text, because the loop still runs for at =
    // 0.
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < part.size() && folded(text[at + i]) == folded(part[i]))
            ++i;
        if (i == part.size())
            return true;
    }
    return false;
}

bool equalFolded(std::string_view a, std::string_view b)
{
    // With equal sizes the search has a single position to try, so containing means being equal.
    return a.size() == b.size() && containsFolded(a, b);
}

bool readNumber(std::string_view text, long long& value)
{
    // std::from_chars accepts a minus sign but no plus.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // The whole text must be consumed: "50x" stops at the x and is refused, as is a number too
    // large for long long.
    return !text.empty() && error == std::errc() && at == end;
}

template <typename T> bool compare(const T& value, CreatureFilter::Op op, const T& wanted)
{
    using Op = CreatureFilter::Op;
    switch (op) {
    case Op::equal: return value == wanted;
    case Op::notEqual: return value != wanted;
    case Op::less: return value < wanted;
    case Op::lessOrEqual: return value <= wanted;
    case Op::greater: return value > wanted;
    case Op::greaterOrEqual: return value >= wanted;
    // matches handles "~" itself before it calls compare, so this case only completes the switch.
    case Op::contains: break;
    }
    return false;
}

std::string textOf(const MobColumn& column, const Mob& record)
{
    // A field filled to its last byte has no terminating zero, so the search for one is bounded by
    // the field's size.
    const std::string bytes = column.field->bytes(record);
    return bytes.substr(0, ::strnlen(bytes.data(), bytes.size()));
}

} // namespace

const MobColumn* CreatureFilter::columnNamed(std::string_view name)
{
    // The name as given is tried on all the columns before the "status." form, so a column called
    // exactly that wins over one of the status group. Terms keep the returned pointer, which
    // relies on the columns outliving the filter.
    for (const std::string& wanted : {std::string(name), "status." + std::string(name)})
        for (const MobColumn& column : mobColumns())
            if (!column.isKept() && equalFolded(column.name, wanted))
                return &column;
    return nullptr;
}

bool CreatureFilter::parse(std::string_view expression)
{
    // After a failure the filter is empty and matches every record, so the caller has to look at
    // the result.
    terms_.clear();
    error_.clear();
    std::vector<Term> terms;
    std::size_t at = 0;
    while (at < expression.size()) {
        if (isCSpace(expression[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < expression.size() && !isCSpace(expression[end]))
            ++end;
        const std::string_view term = expression.substr(at, end - at);
        at = end;

        // The first operator character splits the term, so "name~a=b" looks for "a=b" in name.
        const std::size_t opAt = term.find_first_of("=!<>~");
        const auto fail = [&](const char* why) {
            error_ = std::string(why) + ": " + std::string(term);
            return false;
        };
        if (opAt == std::string_view::npos || (term[opAt] == '!' && !term.substr(opAt).starts_with("!=")))
            return fail("falta a comparação (= != < <= > >= ~)");
        if (opAt == 0)
            return fail("falta o campo");
        // Longer signs come before their own first character: were ">" tried first, "level>=50"
        // would give the value "=50".
        static constexpr std::pair<std::string_view, Op> kOps[] = {
            {"!=", Op::notEqual}, {"<=", Op::lessOrEqual}, {">=", Op::greaterOrEqual}, {"=", Op::equal},
            {"<", Op::less},      {">", Op::greater},      {"~", Op::contains},
        };
        const std::string_view rest = term.substr(opAt);
        Term parsed{nullptr, Op::equal, 0, {}};
        std::string_view value;
        for (const auto& [sign, op] : kOps) {
            if (rest.starts_with(sign)) {
                parsed.op = op;
                value = rest.substr(sign.size());
                break;
            }
        }
        const std::string_view field = term.substr(0, opAt);
        parsed.column = columnNamed(field);
        if (!parsed.column) {
            error_ = "campo desconhecido: " + std::string(field);
            return false;
        }
        if (parsed.column->isNumber() && parsed.op != Op::contains) {
            if (!readNumber(value, parsed.number))
                return fail("valor não é número");
        } else {
            parsed.text = utf8ToCp1252(value);
        }
        terms.push_back(std::move(parsed));
    }
    // Terms are installed only once the whole expression has been read, so a late error leaves no
    // partial filter.
    terms_ = std::move(terms);
    return true;
}

bool CreatureFilter::matches(const Mob& record) const
{
    for (const Term& term : terms_) {
        const MobColumn& column = *term.column;
        bool met;
        if (column.isNumber() && term.op != Op::contains)
            met = compare(column.number(record), term.op, term.number);
        else if (column.isNumber())
            met = containsFolded(std::to_string(column.number(record)), term.text);
        else if (term.op == Op::contains)
            met = containsFolded(textOf(column, record), term.text);
        else
            met = compare(textOf(column, record), term.op, term.text);
        if (!met)
            return false;
    }
    return true;
}

} // namespace ulv
