#include "creatures/MobColumns.h"

#include "creatures/MobFields.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace ulv {
namespace {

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
    if (isNumber())
        return number(a) < number(b);
    const std::string bytesA = field->bytes(a), bytesB = field->bytes(b);
    const std::string_view textA(bytesA.data(), ::strnlen(bytesA.data(), bytesA.size()));
    const std::string_view textB(bytesB.data(), ::strnlen(bytesB.data(), bytesB.size()));
    return std::lexicographical_compare(textA.begin(), textA.end(), textB.begin(), textB.end(), [](char x, char y) {
        return cp1252CodePoint(static_cast<unsigned char>(x)) < cp1252CodePoint(static_cast<unsigned char>(y));
    });
}

int mobColumnIndex(std::string_view name)
{
    const auto& columns = mobColumns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == name)
            return static_cast<int>(i);
    return -1;
}

} // namespace ulv
