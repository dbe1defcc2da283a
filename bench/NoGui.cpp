// A build without the editor: ulv-bench measures the stores only.

#include "bench/Workloads.h"

namespace ulv::bench {

bool guiBuilt()
{
    return false;
}

GuiSession::GuiSession(int&, char**, const std::string&) {}
GuiSession::~GuiSession() = default;

std::vector<Row> measureGui(const DataSize&, const CoreBench&, int, const std::string&)
{
    return {};
}

std::vector<Stall> measureStalls(const DataSize&, std::size_t, int, bool, const std::string&)
{
    return {};
}

std::vector<Stall> measureTable(const DataSize&, int, const std::string&, std::vector<Held>&)
{
    return {};
}

} // namespace ulv::bench
