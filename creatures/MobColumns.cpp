/*
 * Flattens the tree of creature fields into one list of single-value columns, and orders records
 * by a chosen column. The list is built from kMobFields on the first call of mobColumns and never
 * changes after that, so an index from mobColumnIndex holds for the whole run.
 */
#include "creatures/MobColumns.h"

#include "creatures/MobFields.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <span>

namespace ulv {
namespace {

// A group adds no column of its own, only its members under its prefix. For equip, i = 3 passes on
// the prefix "equip[3]." and element 3, so the column equip[3].item has index 3; status has a
// count of 1 and gives status.level with index 0.
void addColumns(std::span<const Field<Mob>> fields, int element, const std::string& prefix, std::vector<MobColumn>& out)
{
    for (const Field<Mob>& f : fields) {
        const std::string name = prefix + std::string(f.name);
        if (f.kind == FieldKind::Group) {
            if (f.count == 1)
                addColumns(f.fields, 0, name + ".", out);
            else
                for (int i = 0; i < f.count; ++i)
                    addColumns(f.fields, i, name + "[" + std::to_string(i) + "].", out);
        } else if (f.kind == FieldKind::Number && f.count > 1) {
            for (int i = 0; i < f.count; ++i)
                out.push_back({name + "[" + std::to_string(i) + "]", &f, i});
        } else {
            out.push_back({name, &f, element});
        }
    }
}

} // namespace

const std::vector<MobColumn>& mobColumns()
{
    static const std::vector<MobColumn> columns = [] {
        std::vector<MobColumn> out;
        addColumns(kMobFields, 0, "", out);
        return out;
    }();
    return columns;
}

bool MobColumn::less(const Mob& a, const Mob& b) const
{
    return isNumber() ? number(a) < number(b) : textKey(a) < textKey(b);
}

// Each character by its place among the 256 of the code page, from 1 (a
// byte 0 ends the text).
std::string MobColumn::textKey(const Mob& record) const
{
    // Byte order is not character order: 0x80 is the euro sign, U+20AC, and must come after 0xFF,
    // U+00FF. The places run from 1 to 255, so each still fits one byte.
    static const std::array<unsigned char, 256> places = [] {
        std::array<int, 255> bytes;
        std::iota(bytes.begin(), bytes.end(), 1);
        std::sort(bytes.begin(), bytes.end(), [](int x, int y) {
            return cp1252CodePoint(static_cast<unsigned char>(x)) < cp1252CodePoint(static_cast<unsigned char>(y));
        });
        std::array<unsigned char, 256> out{};
        for (std::size_t i = 0; i < bytes.size(); ++i)
            out[std::size_t(bytes[i])] = static_cast<unsigned char>(i + 1);
        return out;
    }();
    std::string key = field->bytes(record);
    // A text that fills its field has no zero byte, so the field's size bounds the search.
    key.resize(::strnlen(key.data(), key.size()));
    // std::string compares its chars as unsigned, so places above 127 still sort after the lower
    // ones.
    for (char& c : key)
        c = static_cast<char>(places[static_cast<unsigned char>(c)]);
    return key;
}

int mobColumnIndex(std::string_view name)
{
    const auto& columns = mobColumns();
    // A group's bare name, such as equip, matches no column and gives -1.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == name)
            return static_cast<int>(i);
    return -1;
}

} // namespace ulv
