#pragma once
// The table's filter: terms such as "level>=50 race=3 name~lobo gold<1000",
// each a column, a comparison (= != < <= > >= ~) and a value, all of which a
// creature must meet. A name without its group's prefix is the column of
// the shown status ("level" is "status.level"); "~" looks for the value
// inside the column's text, in either case.

#include "creatures/Mob.h"
#include "creatures/MobColumns.h"

#include <string>
#include <string_view>
#include <vector>

namespace ulv {

class CreatureFilter {
public:
    enum class Op { equal, notEqual, less, lessOrEqual, greater, greaterOrEqual, contains };

    struct Term {
        const MobColumn* column;
        Op op;
        long long number = 0; // the value of a comparison of numbers
        std::string text;     // the value otherwise, in Windows-1252
    };

    // Reads `expression` (UTF-8). A wrong term leaves the filter without
    // terms, false, and error() naming it: "campo desconhecido: lvl",
    // "valor não é número: level>=x".
    bool parse(std::string_view expression);
    // Whether the record meets every term (an empty filter takes them all).
    bool matches(const Mob& record) const;
    bool empty() const { return terms_.empty(); }
    const std::vector<Term>& terms() const { return terms_; }
    const std::string& error() const { return error_; }

    // The column a filter term names, or null.
    static const MobColumn* columnNamed(std::string_view name);

private:
    std::vector<Term> terms_;
    std::string error_;
};

} // namespace ulv
