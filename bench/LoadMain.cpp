// ulv-bench-load items|spawns LIST: reads one list with its store, prints the
// number of records read and exits. ulv-bench times this whole process
// against a Python reader of the same file. The stores are the editor's own
// classes, so the list is read as the editor reads it.

#include "items/Items.h"
#include "spawns/Spawns.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const std::string kind = argc == 3 ? argv[1] : "";
    std::size_t records = 0;
    if (kind == "items") {
        ulv::Items store;
        store.setSource(0, argv[2]);
        store.load();
        records = store.items().size();
    } else if (kind == "spawns") {
        ulv::Spawns store;
        if (!store.load(argv[2], false))
            return 1;
        records = store.entries().size();
    } else {
        std::fputs("usage: ulv-bench-load items|spawns LIST\n", stderr);
        return 2;
    }
    std::printf("%zu\n", records);
    return 0;
}
