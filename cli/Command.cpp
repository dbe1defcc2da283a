#include "cli/Command.h"

#include <algorithm>
#include <iostream>

namespace ulv::cli {

namespace {

// Edits (insert, delete, replace) between two words.
std::size_t distance(const std::string& a, const std::string& b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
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

bool looksLikeOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

bool isOptional(const std::string& argument) { return argument.starts_with("["); }

std::string usageLine(const Command& command, const std::string& path)
{
    std::string line = path;
    for (const auto& a : command.arguments)
        line += " " + a;
    for (const auto& o : command.options) {
        std::string text = o.name + (o.value.empty() ? "" : " " + o.value);
        line += o.required ? " " + text : " [" + text + "]";
    }
    return line;
}

// The options that have a line of their own, aligned.
std::string optionLines(const std::vector<Option>& options)
{
    std::size_t width = 0;
    for (const auto& o : options)
        if (!o.help.empty())
            width = std::max(width, o.name.size() + (o.value.empty() ? 0 : 1 + o.value.size()));
    std::string out;
    for (const auto& o : options) {
        if (o.help.empty())
            continue;
        std::string text = o.name + (o.value.empty() ? "" : " " + o.value);
        std::string help = o.help;
        for (std::size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
            help.insert(at + 1, width + 5, ' ');
        out += "  " + text + std::string(width - text.size() + 3, ' ') + help + "\n";
    }
    return out;
}

// Every command below `group`, with the words that lead to it.
void leaves(const Command& group, const std::string& path, std::vector<std::pair<const Command*, std::string>>& out)
{
    for (const auto& c : group.commands) {
        if (c.run)
            out.emplace_back(&c, path + " " + c.name);
        else
            leaves(c, path + " " + c.name, out);
    }
}

std::string helpText(const Command& command, const std::string& path)
{
    if (!command.help.empty())
        return command.help;
    if (command.run)
        return "Uso: " + usageLine(command, path) + "\n" + command.description + optionLines(command.options);
    std::vector<std::pair<const Command*, std::string>> list;
    leaves(command, path, list);
    if (path.find(' ') != std::string::npos) {
        std::string out;
        for (const auto& [leaf, leafPath] : list)
            out += (out.empty() ? "Uso: " : "     ") + usageLine(*leaf, leafPath) + "\n";
        return out + command.description;
    }
    // The program itself: every command with its summary.
    std::size_t width = 0;
    std::vector<std::string> lines;
    for (const auto& [leaf, leafPath] : list) {
        lines.push_back(usageLine(*leaf, leafPath).substr(path.size() + 1));
        width = std::max(width, lines.back().size());
    }
    std::string out = "Uso: " + path + " COMANDO [ARGUMENTOS]\n" + command.description + "\nComandos:\n";
    for (std::size_t i = 0; i < list.size(); ++i)
        out += "  " + lines[i] + std::string(width - lines[i].size() + 3, ' ') + list[i].first->summary + "\n";
    out += "\nOpções:\n" + optionLines(command.options);
    out += "Uma opção com valor aceita as duas formas: --size 512 e --size=512.\n"
           "\n'" + path + " COMANDO --help' explica cada comando.\n"
           "Saída: 0 sucesso, 1 problema encontrado, 2 uso incorreto.\n";
    return out;
}

} // namespace

std::string Invocation::value(const std::string& option) const
{
    auto it = given_.find(option);
    return it == given_.end() ? std::string() : it->second;
}

int Invocation::usageError(const std::string& message, const std::string& meant) const
{
    std::cerr << "ulv: " << message << (meant.empty() ? "" : " (você quis dizer '" + meant + "'?)") << "\n'" << path
              << " --help' explica.\n";
    return kUsage;
}

// Walks the words from the root down to a command, then takes that command's
// options and arguments. Everything after "--" is an argument as it stands.
class Parser {
public:
    Parser(const Command& root, const std::string& version) : root_(root), version_(version) {}

    int run(const std::vector<std::string>& args)
    {
        auto dash = std::find(args.begin(), args.end(), "--");
        std::vector<std::string> tail(dash == args.end() ? dash : dash + 1, args.end());
        if (args.begin() != dash && args.front() == "help") {
            std::cout << helpText(root_, "ulv");
            return kOk;
        }
        const Command* command = &root_;
        Invocation call;
        call.path = "ulv";
        for (auto it = args.begin(); it != dash; ++it) {
            const std::string& arg = *it;
            if (arg == "-h" || arg == "--help") {
                std::cout << helpText(*command, call.path);
                return kOk;
            }
            if (arg == "--version" && command == &root_) {
                std::cout << version_ << "\n";
                return kOk;
            }
            if (!command->run) {
                if (looksLikeOption(arg))
                    return call.usageError("opção desconhecida: " + arg, nearest(arg, {"--help"}));
                auto child = std::find_if(command->commands.begin(), command->commands.end(),
                                          [&](const Command& c) { return c.name == arg; });
                if (child == command->commands.end()) {
                    std::vector<std::string> names;
                    for (const auto& c : command->commands)
                        names.push_back(c.name);
                    const std::string meant = nearest(arg, names);
                    return call.usageError(
                        (command == &root_ ? "comando desconhecido: " : "subcomando desconhecido: ") + arg,
                        meant.empty() ? "" : call.path + " " + meant);
                }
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
            if (option == command->options.end() || (option->value.empty() && equals != std::string::npos)) {
                std::vector<std::string> names{"--help"};
                for (const auto& o : command->options)
                    names.push_back(o.name);
                return call.usageError("opção desconhecida: " + arg, nearest(name, names));
            }
            if (option->value.empty()) {
                call.given_[name];
            } else if (equals != std::string::npos) {
                call.given_[name] = arg.substr(equals + 1);
            } else if (it + 1 != dash && !looksLikeOption(*(it + 1))) {
                call.given_[name] = *++it;
            } else {
                return call.usageError("falta o valor de " + name);
            }
        }
        if (!command->run)
            return call.usageError(command->missing);
        call.args.insert(call.args.end(), tail.begin(), tail.end());
        if (!command->countsArguments) {
            auto required = static_cast<std::size_t>(
                std::count_if(command->arguments.begin(), command->arguments.end(),
                              [](const std::string& a) { return !isOptional(a); }));
            if (call.args.size() < required)
                return call.usageError(command->missing);
            if (call.args.size() > command->arguments.size())
                return call.usageError("argumento a mais: " + call.args[command->arguments.size()]);
        }
        return command->run(call);
    }

private:
    const Command& root_;
    std::string version_;
};

int runCommandLine(const Command& root, const std::vector<std::string>& args, const std::string& version)
{
    return Parser(root, version).run(args);
}

} // namespace ulv::cli
