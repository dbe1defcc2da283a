#include "items/Effects.h"

#include "items/Item.h"
#include "platform/Numbers.h"
#include "platform/Scan.h"
#include "platform/TextFile.h"

namespace ulv {

namespace {

// fgets(buf, 255, f): one read takes at most 254 characters.
constexpr std::size_t kLineBuffer = 255;

} // namespace

Effects* Effects::instance()
{
    static Effects* table = new Effects;
    return table;
}

bool Effects::parseLine(std::string_view line, std::string_view& name, short& value)
{
    line = line.substr(0, line.find('\0')); // the C string ends there
    if (!line.empty() && line.front() == '\r')
        return false;
    Tokens tokens(line);
    std::string_view keyword, valueText;
    if (!tokens.next(keyword) || keyword != "#define" || !tokens.next(name) ||
        !tokens.next(valueText))
        return false;
    value = low16(atol32(valueText));
    return true;
}

int Effects::read(const std::string& path)
{
    TextReader file;
    if (!file.open(path))
        return -1;
    std::string line;
    std::string_view name;
    short value = 0;
    while (file.readLine(line, kLineBuffer))
        if (parseLine(line, name, value))
            names[std::string(name)] = value;
    return static_cast<int>(names.size());
}

} // namespace ulv
