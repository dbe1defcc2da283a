#pragma once
// The one builder of spawn lists for the tests: entries as NPCGener.txt holds
// them, a header "#\t[   0]" and a line per keyword with the values in one
// column ("\tLeader:\t\tOrc", "\tMaxNumMob:\t10"), every line ended by CR LF.
// A list is its entries one after the other. Lists whose odd bytes are what a
// test is about stay written out in that test.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

// A keyword's value, given as a number or as its text.
struct SpawnValue {
    SpawnValue(int number) : text(std::to_string(number)) {}
    SpawnValue(const char* value) : text(value) {}
    SpawnValue(std::string value) : text(std::move(value)) {}

    std::string text;
};

// One keyword line: the keyword without its colon, and the value.
struct SpawnLine {
    std::string_view keyword;
    SpawnValue value;
};

// Entry `number` with its keyword lines in the order given.
inline std::string spawnEntry(int number, std::initializer_list<SpawnLine> lines)
{
    const std::string digits = std::to_string(number);
    std::string text = "#\t[" + std::string(digits.size() < 4 ? 4 - digits.size() : 0, ' ') + digits + "]\r\n";
    for (const SpawnLine& line : lines) {
        const std::string keyword = std::string(line.keyword) + ':';
        // Two tabs after a short keyword, one after a long one: the values line up.
        text += '\t' + keyword + (keyword.size() <= 8 ? "\t\t" : "\t") + line.value.text + "\r\n";
    }
    return text;
}
