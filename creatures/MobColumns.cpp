#include "creatures/MobColumns.h"

#include "creatures/MobFields.h"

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

int mobColumnIndex(std::string_view name)
{
    const auto& columns = mobColumns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == name)
            return static_cast<int>(i);
    return -1;
}

} // namespace ulv
