/*
 * Walks the words of a command line down a tree of commands, checks options and arguments against
 * what the command reached declares, and runs it; the help is laid out from the same declarations.
 * Parser::run does the walk and fills an Invocation, whose private maps the command then reads
 * through value, values and integer. A wrong word ends the walk at once in usageError, whose
 * result becomes the exit status. Help starts in helpText, which picks one of four layouts and
 * leaves the breaking of long lines to fill, where widths are counted in characters, not bytes.
 */
#include "cli/Command.h"

#include "cli/Completions.h"
#include "platform/Terminal.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>

namespace ulv::cli {

namespace {

// Edits (insert, delete, replace) between two words.
std::size_t distance(const std::string& a, const std::string& b)
{
    // Levenshtein distance kept in one row: before round i, row[j] is the number of edits that
    // turn the first i - 1 characters of `a` into the first j of `b`. The starting row is
    // therefore j inserts.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // The row is overwritten in place, so the old value up and to the left waits in
        // `diagonal`, and the old row[j] in `above`, until the next column needs it. Read from the
        // row itself, the replace case would get a number of the new round.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The candidate nearest to a mistyped word, when one is near enough to be
// what was meant; empty otherwise.
std::string nearest(const std::string& word, const std::vector<std::string>& candidates)
{
    std::string best;
    // Starting at 3 lets through at most two edits. The second test below also limits them to half
    // the candidate's length, rounded down: for "gen" that is one, so "gem" finds it and "gne",
    // two replacements away, does not. The strict comparison keeps the earlier candidate on a tie.
    std::size_t bestDistance = 3;
    for (const auto& c : candidates) {
        std::size_t d = distance(word, c);
        if (d < bestDistance && d < c.size() / 2 + 1) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

// A lone "-" is not an option, so it can stand as an argument or as the value of an option.
bool looksLikeOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// Empty text is refused as well, so neither a bare "-" nor an empty value passes for a number.
bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "-5" is the value of an option, not an option.
bool isNegativeNumber(const std::string& arg) { return arg.size() > 1 && arg[0] == '-' && allDigits(arg.substr(1)); }

// "a", "a ou b", "a, b ou c".
std::string alternatives(const std::vector<std::string>& words)
{
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i)
        out += (i == 0 ? "" : i + 1 == words.size() ? " ou " : ", ") + words[i];
    return out;
}

// Why `value` is no value of `option`; empty when it is one.
std::string valueError(const Option& option, const std::string& value)
{
    const std::string given = option.name + ": '" + value + "'";
    if (option.kindOf() == Kind::choice) {
        if (std::find(option.choices.begin(), option.choices.end(), value) != option.choices.end())
            return "";
        // An option with a message of its own puts it in place of the general one; both end with
        // the list of choices.
        if (!option.unknown.empty())
            return option.unknown + ": " + value + " (" + alternatives(option.choices) + ")";
        return "valor inválido para " + given + " (" + alternatives(option.choices) + ")";
    }
    if (option.kindOf() != Kind::integer)
        return "";
    // One minus sign is taken off and the rest must be digits, so "--5", "+5" and "5x" are refused
    // before any conversion.
    const bool negative = value.starts_with('-');
    const std::string_view digits = std::string_view(value).substr(negative ? 1 : 0);
    if (!allDigits(digits))
        return "valor inválido para " + given + " (inteiro de " + std::to_string(option.min) + " a " +
               std::to_string(option.max) + ")";
    // Compared by magnitude, so that no value overflows; one too long for
    // 64 bits is outside every range.
    unsigned long long magnitude = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    bool inside = ec == std::errc();
    // Both sides are lowered by one so that the smallest long long can be negated without
    // overflow. With min = -5, the value -5 compares 4 <= 4 and is inside, while -6 compares 5 <=
    // 4 and is not. The maximum needs no test, being unsigned. "-0" takes the other branch and
    // counts as 0.
    if (inside && negative && magnitude > 0)
        inside = option.min < 0 && magnitude - 1 <= static_cast<unsigned long long>(-(option.min + 1));
    else if (inside)
        inside = magnitude <= option.max &&
                 (option.min <= 0 || magnitude >= static_cast<unsigned long long>(option.min));
    if (inside)
        return "";
    return "valor fora do intervalo " + std::to_string(option.min) + ".." + std::to_string(option.max) + " para " +
           given;
}

// The columns a text takes: one per character of its UTF-8.
std::size_t columns(std::string_view text)
{
    // Bytes of the form 10xxxxxx continue a character and are not counted: "opção" has 7 bytes and
    // takes 5 columns. Padding by size() would put accented lines out of line.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// `words` put on lines of at most `width` columns, the first after `first`,
// the others after `indent` spaces; a word longer than a line has one of its
// own.
std::string fill(const std::vector<std::string>& words, std::size_t width, const std::string& first,
                 std::size_t indent)
{
    std::string out, line = first;
    // `empty` says that the current line has no word yet, whatever indentation it already holds.
    // The first word is then placed without a width test, which is how a word that is too long
    // still gets out.
    bool empty = true;
    for (const auto& w : words) {
        // The 1 is the space that would go before the word.
        if (!empty && columns(line) + 1 + columns(w) > width) {
            out += line + "\n";
            line = std::string(indent, ' ');
            empty = true;
        }
        line += (empty ? "" : " ") + w;
        empty = false;
    }
    return out + line + "\n";
}

// Splits at each single space, so two spaces in a row give an empty word between them, and fill
// puts both spaces back when the line does not break there. Empty text gives one empty word, which
// fill turns into a line holding just its start.
std::vector<std::string> wordsOf(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t at = text.find(' '); at != std::string::npos; start = at + 1, at = text.find(' ', start))
        words.push_back(text.substr(start, at - start));
    words.push_back(text.substr(start));
    return words;
}

// A line of nothing but spaces counts as indented by its whole length, which keeps the result a
// valid position for compare and substr.
std::size_t indentOf(const std::string& line) { return std::min(line.find_first_not_of(' '), line.size()); }

// A text laid out as written where it fits. A paragraph with a line too
// wide is filled again: its lines are those that follow its first at the
// same indentation (a "- " item's under its text), up to a blank line, a
// new item or a usage line.
std::string fitLines(const std::string& text, std::size_t width)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        // The last line may lack its line break. A break at the very end adds no empty line, since
        // `start` has then reached the size.
        std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size();) {
        const std::size_t lead = indentOf(lines[i]);
        // For an item the following lines are expected two columns further in: with "  - texto"
        // lead is 2 and hang is 4.
        const std::size_t hang = lead + (lines[i].compare(lead, 2, "- ") == 0 ? 2 : 0);
        std::size_t end = i + 1;
        // A blank line or a usage line stays a paragraph of its own. The indentation is tested
        // before the compare at `hang`, because compare throws when its position lies beyond the
        // end of a shorter line.
        while (!lines[i].empty() && !lines[i].starts_with("Uso: ") && end < lines.size() && !lines[end].empty() &&
               indentOf(lines[end]) == hang && lines[end].compare(hang, 2, "- ") != 0 &&
               !lines[end].starts_with("Uso: "))
            ++end;
        const auto first = lines.begin() + static_cast<std::ptrdiff_t>(i);
        const auto last = lines.begin() + static_cast<std::ptrdiff_t>(end);
        // Either the whole paragraph stays as written or the whole of it is filled again;
        // refilling just the wide line would leave ragged short lines behind it.
        if (std::all_of(first, last, [&](const std::string& l) { return columns(l) <= width; })) {
            for (; i < end; ++i)
                out += lines[i] + "\n";
            continue;
        }
        // The indentation is stripped from each line, but an item's "-" stays as the first word,
        // so fill sets it at `lead` and the later lines at `hang`, under the item's text.
        std::vector<std::string> words;
        for (; i < end; ++i) {
            const auto more = wordsOf(lines[i].substr(indentOf(lines[i])));
            words.insert(words.end(), more.begin(), more.end());
        }
        out += fill(words, width, std::string(lead, ' '), hang);
    }
    return out;
}

// A help text beside a column: its first line after `first`, every line
// within `width`, the rest `indent` spaces in; a line break in the text
// starts a new line.
std::string besideColumn(const std::string& help, std::size_t width, const std::string& first, std::size_t indent)
{
    std::string out, head = first;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = help.find('\n', start);
        // Each line of the help is filled apart from the others. Only the first one gets `first`,
        // which may already hold the option's name; the others start at the indent.
        out += fill(wordsOf(help.substr(start, end == std::string::npos ? end : end - start)), width, head, indent);
        if (end == std::string::npos)
            return out;
        head = std::string(indent, ' ');
        start = end + 1;
    }
}

// A choice that names no value shows its choices here, as in "--formato a|b", because valueName
// supplies them.
std::string optionText(const Option& o)
{
    const std::string value = o.valueName();
    return o.name + (value.empty() ? "" : " " + value);
}

// The words of a usage line: the path, each argument, each option in
// brackets unless it is required.
std::vector<std::string> usageWords(const Command& command, const std::string& path)
{
    // An option and its value form one word, inner space included, so that fill cannot break a
    // line between "[-o" and "FIGURA]".
    std::vector<std::string> words{path};
    for (const auto& a : command.arguments)
        words.push_back(a);
    for (const auto& o : command.options)
        words.push_back(o.required ? optionText(o) : "[" + optionText(o) + "]");
    return words;
}

// One unbroken line, which the program's help needs to measure how wide its column of commands
// must be.
std::string joined(const std::vector<std::string>& words)
{
    std::string line;
    for (const auto& w : words)
        line += (line.empty() ? "" : " ") + w;
    return line;
}

// "Uso: PATH ARGS [OPTIONS]" (`head` instead of "Uso: "), what does not fit
// on lines under the first argument.
std::string usageLines(const Command& command, const std::string& path, const std::string& head, std::size_t width)
{
    const std::vector<std::string> words = usageWords(command, path);
    // The column just after the path: for "Uso: ulv spawns map" that is 5 + 14 + 1 = 20.
    const std::size_t under = columns(head + path) + 1;
    std::size_t longest = 0;
    for (const auto& w : words)
        longest = std::max(longest, columns(w));
    // When the longest word would not fit beside the path, later lines go back to an indent of 4
    // rather than run past the width.
    return fill(words, width, head, under + longest <= width ? under : 4);
}

// The options that have a line of their own, aligned; an option too long
// for the column has its text on the next line.
std::string optionLines(const std::vector<Option>& options, std::size_t width)
{
    std::size_t column = 0;
    // An option wider than a third of the page, or than 12 columns on a narrow one, does not widen
    // the column for the others. At a width of 80 the limit is 26.
    const std::size_t widest = std::max<std::size_t>(12, width / 3);
    for (const auto& o : options)
        if (!o.help.empty() && columns(optionText(o)) <= widest)
            column = std::max(column, columns(optionText(o)));
    // Two spaces before the option and at least three after it.
    const std::size_t indent = column + 5;
    std::string out;
    for (const auto& o : options) {
        if (o.help.empty())
            continue;
        const std::string text = "  " + optionText(o);
        // True just for options wider than the column. With a column of 10 the indent is 15: an
        // option of 10 gives 12 + 3 = 15 and stays beside its text, one of 11 gives 16 and gets a
        // line of its own.
        if (columns(text) + 3 > indent)
            out += text + "\n" + besideColumn(o.help, width, std::string(indent, ' '), indent);
        else
            out += besideColumn(o.help, width, text + std::string(indent - columns(text), ' '), indent);
    }
    return out;
}

// Every command below `group`, with the words that lead to it.
void leaves(const Command& group, const std::string& path, std::vector<std::pair<const Command*, std::string>>& out)
{
    // Depth first, in the order of the tree. A command that can run is not searched further, and
    // `out` keeps pointers into the tree, which must stay in place while the list is used.
    for (const auto& c : group.commands) {
        if (c.run)
            out.emplace_back(&c, path + " " + c.name);
        else
            leaves(c, path + " " + c.name, out);
    }
}

// The order of the tests matters: a help text of its own wins over everything made here, then
// comes a command that can run, then a group, and last the program itself.
std::string helpText(const Command& command, const std::string& path)
{
    const auto width = static_cast<std::size_t>(helpWidth());
    if (!command.help.empty())
        return fitLines(command.help, width);
    if (command.run)
        return usageLines(command, path, "Uso: ", width) + fitLines(command.description, width) +
               optionLines(command.options, width);
    std::vector<std::pair<const Command*, std::string>> list;
    leaves(command, path, list);
    // The program's own path is the single word "ulv", so a space means a group below it.
    if (path.find(' ') != std::string::npos) {
        std::string out;
        // The five spaces are as wide as "Uso: ", so the paths of the later commands stand under
        // the first.
        for (const auto& [leaf, leafPath] : list)
            out += usageLines(*leaf, leafPath, out.empty() ? "Uso: " : "     ", width);
        return out + fitLines(command.description, width);
    }
    // The program itself: every command with its summary, beside it when
    // every one fits, else under it.
    std::size_t usageWidth = 0, summaryWidth = 0;
    std::vector<std::string> lines;
    for (const auto& [leaf, leafPath] : list) {
        // Cuts "ulv " off the front, since the heading already names the program.
        lines.push_back(joined(usageWords(*leaf, leafPath)).substr(path.size() + 1));
        usageWidth = std::max(usageWidth, columns(lines.back()));
        summaryWidth = std::max(summaryWidth, columns(leaf->summary));
    }
    std::string out =
        fitLines("Uso: " + path + " COMANDO [ARGUMENTOS]\n" + command.description, width) + "\nComandos:\n";
    // Two columns of margin, the widest usage, a gap of three, the widest summary. One command
    // that does not fit moves all summaries below their commands, so the list keeps a single look.
    const bool beside = 2 + usageWidth + 3 + summaryWidth <= width;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (beside) {
            out += "  " + lines[i] + std::string(usageWidth - columns(lines[i]) + 3, ' ') + list[i].first->summary +
                   "\n";
        } else {
            out += usageLines(*list[i].first, list[i].second.substr(path.size() + 1), "  ", width);
            out += fill(wordsOf(list[i].first->summary), width, "      ", 6);
        }
    }
    out += "\nOpções:\n" + optionLines(command.options, width);
    out += fitLines("Uma opção com valor aceita as duas formas: --size 512 e --size=512.\n"
                    "\n'" + path + " COMANDO --help' explica cada comando.\n"
                    "Saída: 0 sucesso, 1 problema encontrado, 2 uso incorreto.\n",
                    width);
    return out;
}

} // namespace

Kind Option::kindOf() const
{
    // A kind set in the declaration wins. Code that asks what an option is must call this and not
    // read `kind`, which may still be automatic.
    if (kind != Kind::automatic)
        return kind;
    return value.empty() ? Kind::flag : Kind::file;
}

std::string Option::valueName() const
{
    // A name given in the declaration comes before the list of choices. A flag without one gives
    // empty text, which optionText takes as nothing to show.
    if (!value.empty() || kindOf() != Kind::choice)
        return value;
    std::string names;
    for (const auto& c : choices)
        names += (names.empty() ? "" : "|") + c;
    return names;
}

bool isOptionalArgument(const std::string& argument) { return argument.starts_with("["); }

bool isFolderArgument(const std::string& argument)
{
    std::string_view name = argument;
    if (name.starts_with('[') && name.ends_with(']'))
        name = name.substr(1, name.size() - 2);
    // The underscore is part of the test, so "PASTA_A" is a folder while "PASTAS" is not.
    return name == "PASTA" || name.starts_with("PASTA_");
}

int helpWidth()
{
    constexpr int kNarrowest = 40;
    // COLUMNS counts only when the whole of it is a positive number: "80x", "0" and an empty value
    // fall through to the terminal, while "20" is raised to 40.
    if (const char* set = std::getenv("COLUMNS")) {
        int width = 0;
        const std::string_view text(set);
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), width);
        if (ec == std::errc() && end == text.data() + text.size() && width > 0)
            return std::max(width, kNarrowest);
    }
    // Zero means no known width and leads to the default below.
    if (const int columns = standardOutputColumns())
        return std::max(columns, kNarrowest);
    return 80;
}

std::string Invocation::value(const std::string& option) const
{
    // A flag that was given yields empty text as well, so has() is what tells it from one left
    // out.
    auto it = given_.find(option);
    return it == given_.end() ? std::string() : it->second;
}

std::vector<std::string> Invocation::values(const std::string& option) const
{
    // Flags are not recorded in `every_`, so for them the list is empty even when has() is true.
    auto it = every_.find(option);
    return it == every_.end() ? std::vector<std::string>() : it->second;
}

long long Invocation::integer(const std::string& option, long long fallback) const
{
    const std::string text = value(option);
    // Stays at the fallback when the option was left out. Only options declared as integers belong
    // here, since a failed conversion is not reported.
    long long number = fallback;
    if (!text.empty())
        std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

int Invocation::usageError(const std::string& message, const std::string& meant) const
{
    // `path` is the command reached when the error was found, so the hint leads to the help
    // closest to the mistake. Returning kUsage lets a caller end with `return usageError(...)`.
    std::cerr << "ulv: " << message << (meant.empty() ? "" : " (você quis dizer '" + meant + "'?)") << "\n'" << path
              << " --help' explica.\n";
    return kUsage;
}

// Walks the words from the root down to a command, then takes that command's
// options and arguments, checking each value as its option declares.
// Everything after "--" is an argument as it stands.
class Parser {
public:
    // Parser stands outside the unnamed namespace because Invocation declares ulv::cli::Parser its
    // friend; moved inside, it could not fill given_ and every_.
    Parser(const Command& root, const std::string& version) : root_(root), version_(version) {}

    // Takes its own copy of the words, because the "help" form is rewritten in place.
    int run(std::vector<std::string> args)
    {
        auto dash = std::find(args.begin(), args.end(), "--");
        // "ulv help X" is "ulv X --help".
        if (args.begin() != dash && args.front() == "help") {
            // "help spawns map" becomes "spawns map --help". The new word goes before any "--",
            // where it is still read as an option, and `dash` is searched again because erase and
            // insert invalidate it.
            args.erase(args.begin());
            args.insert(std::find(args.begin(), args.end(), "--"), "--help");
            dash = std::find(args.begin(), args.end(), "--");
        }
        std::vector<std::string> tail(dash == args.end() ? dash : dash + 1, args.end());
        const Command* command = &root_;
        Invocation call;
        call.path = "ulv";
        for (auto it = args.begin(); it != dash; ++it) {
            const std::string& arg = *it;
            // Answered as soon as it is met, for the command reached so far. Words after it are
            // not checked, but a mistake before it is reported first.
            if (arg == "-h" || arg == "--help") {
                std::cout << helpText(*command, call.path);
                return kOk;
            }
            // Belongs to the program alone; once a command has been reached, the word is looked up
            // among that command's options.
            if (command == &root_ && arg == "--version") {
                std::cout << version_ << "\n";
                return kOk;
            }
            if (command == &root_ && arg == "--completions") {
                // A missing shell name becomes empty text, which completionScript refuses, so both
                // cases end in the same error.
                const std::string shell = it + 1 == dash ? "" : *(it + 1);
                std::string script;
                if (!completionScript(root_, shell, script))
                    return call.usageError("valor inválido para --completions: '" + shell + "' (bash, zsh ou fish)");
                std::cout << script;
                return kOk;
            }
            // A group takes nothing but the name of one of its commands, so the options of a
            // command must come after its name.
            if (!command->run) {
                if (looksLikeOption(arg))
                    return call.usageError("opção desconhecida: " + arg, nearest(arg, {"--help"}));
                auto child = std::find_if(command->commands.begin(), command->commands.end(),
                                          [&](const Command& c) { return c.name == arg; });
                if (child == command->commands.end()) {
                    const std::string meant = nearest(arg, namesOf(*command));
                    return call.usageError(
                        (command == &root_ ? "comando desconhecido: " : "subcomando desconhecido: ") + arg,
                        meant.empty() ? "" : call.path + " " + meant);
                }
                // Points into the tree, and the path grows with it: after "spawns" and "map" it
                // reads "ulv spawns map".
                command = &*child;
                call.path += " " + arg;
                continue;
            }
            if (!looksLikeOption(arg)) {
                call.args.push_back(arg);
                continue;
            }
            std::size_t equals = arg.find('=');
            std::string name = arg.substr(0, equals);
            auto option = std::find_if(command->options.begin(), command->options.end(),
                                       [&](const Option& o) { return o.name == name; });
            // A flag written with a value is refused like an unknown option. For "--json=1" the
            // search uses the name without the value, so a declared "--json" is what gets
            // suggested.
            const bool flag = option != command->options.end() && option->kindOf() == Kind::flag;
            if (option == command->options.end() || (flag && equals != std::string::npos)) {
                std::vector<std::string> names{"--help"};
                for (const auto& o : command->options)
                    names.push_back(o.name);
                return call.usageError("opção desconhecida: " + arg, nearest(name, names));
            }
            if (flag) {
                // The lookup alone creates the empty entry that has() looks for.
                call.given_[name];
                continue;
            }
            std::string value;
            // The value comes from after the first "=", or else from the next word unless that
            // looks like an option; "-5" and "-" are accepted. A value is never taken from beyond
            // "--". Advancing `it` keeps the loop from reading the value again as an argument.
            if (equals != std::string::npos)
                value = arg.substr(equals + 1);
            else if (it + 1 != dash && (!looksLikeOption(*(it + 1)) || isNegativeNumber(*(it + 1))))
                value = *++it;
            else
                return call.usageError("falta o valor de " + name);
            if (const std::string error = valueError(*option, value); !error.empty())
                return call.usageError(error);
            // A repeated option overwrites its single value but adds to the list, so value() gives
            // the last and values() gives them all.
            call.given_[name] = value;
            call.every_[name].push_back(value);
        }
        if (!command->run)
            return call.usageError(command == &root_ ? "falta o comando"
                                                     : "falta o subcomando (" + alternatives(namesOf(*command)) + ")");
        // Added after the loop, so these words come last and are counted with the other arguments.
        call.args.insert(call.args.end(), tail.begin(), tail.end());
        if (!command->countsArguments) {
            // For "ARQUIVO" and "[PASTA]" one argument is required and two are the most allowed.
            auto required = static_cast<std::size_t>(
                std::count_if(command->arguments.begin(), command->arguments.end(),
                              [](const std::string& a) { return !isOptionalArgument(a); }));
            if (call.args.size() < required)
                return call.usageError(command->missing);
            if (call.args.size() > command->arguments.size())
                return call.usageError("argumento a mais: " + call.args[command->arguments.size()]);
        }
        // Checked after the arguments, so when both are missing the argument is reported first.
        for (const auto& o : command->options)
            if (o.required && !call.has(o.name))
                return call.usageError(o.missing.empty() ? "falta a opção " + optionText(o) : o.missing);
        return command->run(call);
    }

private:
    static std::vector<std::string> namesOf(const Command& group)
    {
        std::vector<std::string> names;
        for (const auto& c : group.commands)
            names.push_back(c.name);
        return names;
    }

    // Held by reference, and the walk keeps pointers into it, so the tree must outlive the parser.
    const Command& root_;
    std::string version_;
};

int runCommandLine(const Command& root, const std::vector<std::string>& args, const std::string& version)
{
    return Parser(root, version).run(args);
}

} // namespace ulv::cli
