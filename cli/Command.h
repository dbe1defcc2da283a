#pragma once
// The command tree of `ulv` and its one parser. Each command states its
// arguments and options once; the parser, its checks of the values, the
// usage line, the help and the shell completions are made from that
// statement, so that they cannot disagree.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ulv::cli {

// Exit statuses: success, a problem found (in a file or while writing one),
// bad usage.
enum Exit { kOk = 0, kProblem = 1, kUsage = 2 };

// What an option's value is. The parser checks integers and choices; the
// completions offer files, folders or the choices.
enum class Kind {
    automatic, // a flag when the option names no value, a file otherwise
    flag,      // takes no value
    file,      // a file's path ("-": standard input or output)
    folder,    // a folder's path
    integer,   // a whole number within min..max
    choice,    // one of `choices`
};

struct Option {
    std::string name{};     // "--json", "-o"
    std::string value{};    // what the value is ("FIGURA"); empty for a flag; for a choice, the choices by default
    std::string help{};     // its text in the help; empty when the text above says it
    bool required = false;  // shown without brackets; the parser refuses the command without it
    Kind kind = Kind::automatic;
    long long min = 0;      // an integer's range
    unsigned long long max = 0;
    std::vector<std::string> choices{};
    std::string missing{};  // said when a required option is left out, instead of "falta a opção -o FIGURA"
    std::string unknown{};  // said before a value that is no choice, instead of "valor inválido para"

    Kind kindOf() const;
    std::string valueName() const;
};

// An argument is a folder when it is named PASTA ("PASTA", "[PASTA]",
// "PASTA_A"), a file otherwise.
bool isFolderArgument(const std::string& argument);
bool isOptionalArgument(const std::string& argument);

// A command as the parser reached it: the words that led there, the
// arguments and the options given.
class Invocation {
public:
    std::string path;              // "ulv spawns map"
    std::vector<std::string> args; // the positional arguments, those after "--" last

    bool has(const std::string& option) const { return given_.count(option) > 0; }
    // The value given last, or empty.
    std::string value(const std::string& option) const;
    // Every value given, in order, for an option that may be given again.
    std::vector<std::string> values(const std::string& option) const;
    // The value of an integer option (the parser checked it), or `fallback`.
    long long integer(const std::string& option, long long fallback) const;
    // Says on standard error, in two lines, what was wrong (and `meant`, the
    // nearest command or option, when there is one) and where the help is;
    // gives kUsage.
    int usageError(const std::string& message, const std::string& meant = "") const;

private:
    friend class Parser;
    std::map<std::string, std::string> given_;
    std::map<std::string, std::vector<std::string>> every_;
};

struct Command {
    std::string name{};
    std::string summary{}; // its line in the list of the command above it
    // "ARQUIVO", or "[ARQUIVO]" for one that may be left out.
    std::vector<std::string> arguments{};
    std::vector<Option> options{};
    std::string description{}; // the help below the usage line
    // Said when the arguments are too few ("falta o ARQUIVO"). A group says
    // which commands may follow it, from its list.
    std::string missing{};
    bool countsArguments = false; // the command checks their number itself
    std::function<int(const Invocation&)> run{}; // null for a group
    std::vector<Command> commands{};             // a group's commands
    std::string help{};                          // a help of its own instead of the one made here
};

// The width the help is laid out in: COLUMNS when set, else the terminal's
// on standard output, else 80.
int helpWidth();

// Parses the arguments (without the program name) against the tree, runs the
// command reached and gives its exit status. `version` answers --version;
// `--completions bash|zsh|fish`, left out of the help, prints the shell's
// completion script made from the tree.
int runCommandLine(const Command& root, const std::vector<std::string>& args, const std::string& version);

} // namespace ulv::cli
