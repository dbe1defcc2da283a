#pragma once
// The command tree of `ulv` and its one parser. Each command states its
// arguments and options once; the parser, the usage line and the help are
// made from that statement, so that they cannot disagree.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ulv::cli {

// Exit statuses: success, a problem found (in a file or while writing one),
// bad usage.
enum Exit { kOk = 0, kProblem = 1, kUsage = 2 };

struct Option {
    std::string name{};     // "--json", "-o"
    std::string value{};    // what the value is ("FIGURA"); empty for a flag
    std::string help{};     // its line in the help; empty when the text above says it
    bool required = false; // shown without brackets; the command checks it
};

// A command as the parser reached it: the words that led there, the
// arguments and the options given.
class Invocation {
public:
    std::string path;              // "ulv spawns map"
    std::vector<std::string> args; // the positional arguments, those after "--" last

    bool has(const std::string& option) const { return given_.count(option) > 0; }
    // The value given last, or empty.
    std::string value(const std::string& option) const;
    // Says on standard error, in two lines, what was wrong (and `meant`, the
    // nearest command or option, when there is one) and where the help is;
    // gives kUsage.
    int usageError(const std::string& message, const std::string& meant = "") const;

private:
    friend class Parser;
    std::map<std::string, std::string> given_;
};

struct Command {
    std::string name{};
    std::string summary{}; // its line in the list of the command above it
    // "ARQUIVO", or "[ARQUIVO]" for one that may be left out.
    std::vector<std::string> arguments{};
    std::vector<Option> options{};
    std::string description{}; // the help below the usage line
    // Said when the arguments are too few ("falta o ARQUIVO"); for a group,
    // when no command follows it.
    std::string missing{};
    bool countsArguments = false; // the command checks their number itself
    std::function<int(const Invocation&)> run{}; // null for a group
    std::vector<Command> commands{};             // a group's commands
    std::string help{};                          // a help of its own instead of the one made here
};

// Parses the arguments (without the program name) against the tree, runs the
// command reached and gives its exit status. `version` answers --version.
int runCommandLine(const Command& root, const std::vector<std::string>& args, const std::string& version);

} // namespace ulv::cli
