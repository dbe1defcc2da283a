/*
 * Turns the command tree into a completion script for bash, zsh or fish. completionScript picks
 * the generator by the shell's name; each generator flattens the tree with nodesOf, asks optionsOf
 * what a command offers, gathers shell fragments in one pass over the nodes, and sets them into a
 * fixed script. At run time the scripts first match the typed words to a command's path, then
 * decide what the word being typed can be. The paths written into the fragments must therefore be
 * spelled exactly as the script builds them, leading space or "ulv" included.
 */
#include "cli/Completions.h"

#include "platform/CharClass.h"

#include <algorithm>

namespace ulv::cli {

namespace {

// A command or group of the tree with the words that reach it after "ulv"
// ("", "spawns", "spawns map").
struct Node {
    // Empty for the root, which the generators test to leave it out of the list of paths.
    std::string path;
    // Points into the tree passed to completionScript and is not owned.
    const Command* command;
};

// A group comes before its commands. The root's empty path is a case of its own, so that its
// commands are named "spawns" and not " spawns".
void collect(const Command& command, const std::string& path, std::vector<Node>& out)
{
    out.push_back({path, &command});
    for (const auto& c : command.commands)
        collect(c, path.empty() ? c.name : path + " " + c.name, out);
}

std::vector<Node> nodesOf(const Command& root)
{
    std::vector<Node> nodes;
    collect(root, "", nodes);
    return nodes;
}

// A help text as a completion's description: its first line, without the
// characters the scripts' quoting or the shells' descriptions give a meaning
// to, cut at a word within 60 columns.
std::string brief(const std::string& help)
{
    std::string text;
    // The whole text is taken when it has no line break. Dropping these characters lets the result
    // go between quotes, brackets or colons without any escaping.
    for (char c : help.substr(0, help.find('\n')))
        if (std::string_view("'\"\\[]:$`").find(c) == std::string_view::npos)
            text += c;
    if (text.size() > 60) {
        // The cut falls at position 57 at the latest, so with the three dots the text is at most
        // 60 long.
        std::size_t cut = text.rfind(' ', 57);
        text = text.substr(0, cut == std::string::npos ? 57 : cut) + "...";
    }
    return text;
}

// What a command is, for the list it is offered in: its summary, or a
// group's commands.
std::string summaryOf(const Command& command)
{
    // A command that can run but has no summary gives empty text; only something with commands
    // below it falls back to their names.
    if (!command.summary.empty() || command.commands.empty())
        return brief(command.summary);
    std::string names;
    for (const auto& c : command.commands)
        names += (names.empty() ? "" : ", ") + c.name;
    return names;
}

// "PASTA" of "[PASTA]".
std::string bare(const std::string& argument)
{
    // Takes off the first and the last character. isOptionalArgument looks at the opening bracket
    // alone, so the declaration must also have the closing one.
    return isOptionalArgument(argument) ? argument.substr(1, argument.size() - 2) : argument;
}

// The options a command offers, the help's own among them.
std::vector<Option> optionsOf(const Node& node)
{
    std::vector<Option> options;
    // A declared name such as "-h, --help" is a line for the help and not a word one can type, so
    // it is skipped and the two forms are added separately below.
    for (const auto& o : node.command->options)
        if (o.name != "--" && o.name != "--version" && !o.name.starts_with("-h,"))
            options.push_back(o);
    options.push_back({.name = "-h", .help = "explica o comando"});
    options.push_back({.name = "--help", .help = "explica o comando"});
    // The parser answers --version at the root and nowhere else, so it is offered just there.
    if (node.path.empty())
        options.push_back({.name = "--version", .help = "mostra a versão"});
    return options;
}

// The shells split the result at spaces, so no entry may contain one.
std::string words(const std::vector<std::string>& list)
{
    std::string out;
    for (const auto& w : list)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// A choice such as ';' is a shell's own character: zsh and fish are given it
// after a backslash, and bash quotes it as it puts it on the command line.
bool hasShellCharacter(const std::vector<std::string>& list)
{
    return std::any_of(list.begin(), list.end(), [](const std::string& w) {
        return w.find_first_of(";&|<>()$`\\\"'*?[]#~{}") != std::string::npos;
    });
}

std::string escapedWords(const std::vector<std::string>& list)
{
    std::string out;
    for (const auto& w : list) {
        out += out.empty() ? "" : " ";
        for (char c : w) {
            // Asks about a single character by wrapping it in a list of one, which keeps one set
            // of special characters for both uses. The choice ";" comes out as "\;".
            if (hasShellCharacter({std::string(1, c)}))
                out += '\\';
            out += c;
        }
    }
    return out;
}

std::string bash(const Command& root)
{
    const auto nodes = nodesOf(root);
    // Three fragments for three case statements: the paths that continue a command, the settings
    // of each command, and what to offer as the value of each option.
    std::string paths, settings, values;
    for (const auto& n : nodes) {
        // Each path starts with a space because the script builds $path by adding " word" to empty
        // text. The root is left out, being where that walk begins.
        if (!n.path.empty())
            paths += std::string(paths.empty() ? "" : " | ") + "\" " + n.path + "\"";
        std::vector<std::string> options, valued, children, arguments;
        for (const auto& o : optionsOf(n)) {
            options.push_back(o.name);
            const Kind kind = o.kindOf();
            // A flag takes no value; listed in `valued`, it would make the script swallow the word
            // after it.
            if (kind == Kind::flag)
                continue;
            valued.push_back(o.name);
            // The key is what "$path $prev" expands to, such as " spawns map -o"; at the root it
            // is a space and the option.
            values += "    \"" + (n.path.empty() ? "" : " " + n.path) + " " + o.name + "\") ";
            // The letter goes on to compgen, -f for files and -d for folders. An integer gets an
            // empty branch: nothing is offered, but the script still returns there and does not go
            // on to offer arguments.
            if (kind == Kind::file)
                values += "_ulv_files -f ;;\n";
            else if (kind == Kind::folder)
                values += "_ulv_files -d ;;\n";
            else if (kind == Kind::choice)
                values += std::string(hasShellCharacter(o.choices) ? "compopt -o filenames 2>/dev/null; " : "") +
                          "COMPREPLY=($(compgen -W \"" + words(o.choices) + "\" -- \"$cur\")) ;;\n";
            else
                values += ";;\n";
        }
        for (const auto& c : n.command->commands)
            children.push_back(c.name);
        // Order matters here, since the script picks the entry by counting the arguments already
        // typed.
        for (const auto& a : n.command->arguments)
            arguments.push_back(isFolderArgument(a) ? "folder" : "file");
        settings += "    \"" + (n.path.empty() ? "" : " " + n.path) + "\") options=\"" + words(options) + "\"";
        // Lists left out here keep the empty value that the script's `local` line gives them.
        if (!children.empty())
            settings += " commands=\"" + words(children) + "\"";
        if (!valued.empty())
            settings += " valued=\"" + words(valued) + "\"";
        if (!arguments.empty())
            settings += " arguments=(" + words(arguments) + ")";
        settings += " ;;\n";
    }
    // The path patterns go into a case of their own, so the root needs at least one command. For
    // "ulv spawns map -o x " with -o taking a value, the first loop stops at i = 3 with the path "
    // spawns map"; the counting loop then skips "-o" and "x", so n is 0 and the first argument is
    // offered. Setting IFS to a line break keeps file names with spaces whole.
    return "# bash completion for ulv, made from its command tree by 'ulv --completions bash'.\n"
           "_ulv_files()\n"
           "{\n"
           "    compopt -o filenames 2>/dev/null\n"
           "    local IFS=$'\\n'\n"
           "    COMPREPLY=($(compgen \"$1\" -- \"$cur\"))\n"
           "}\n"
           "\n"
           "_ulv()\n"
           "{\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
           "    # \"--size=5\" comes as \"--size\" \"=\" \"5\".\n"
           "    [[ $cur == = ]] && cur=\n"
           "    [[ $prev == = ]] && prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
           "    # The words that name the command.\n"
           "    local path= i=1\n"
           "    while ((i < COMP_CWORD)); do\n"
           "        case \"$path ${COMP_WORDS[i]}\" in\n"
           "        " + paths + ") path=\"$path ${COMP_WORDS[i]}\"; ((i++)) ;;\n"
           "        *) break ;;\n"
           "        esac\n"
           "    done\n"
           "    local options= commands= valued= arguments=()\n"
           "    case $path in\n" + settings +
           "    esac\n"
           "    # The value of an option.\n"
           "    if [[ \" $valued \" == *\" $prev \"* && ${COMP_WORDS[COMP_CWORD - 1]} != -- ]]; then\n"
           "        case \"$path $prev\" in\n" + values +
           "        esac\n"
           "        return\n"
           "    fi\n"
           "    # The argument being typed: those before it counted, options and their values left out.\n"
           "    local n=0 ended= word\n"
           "    for ((; i < COMP_CWORD; i++)); do\n"
           "        word=${COMP_WORDS[i]}\n"
           "        if [[ -n $ended || $word == - || $word != -* ]]; then\n"
           "            ((n++))\n"
           "        elif [[ $word == -- ]]; then\n"
           "            ended=1\n"
           "        elif [[ \" $valued \" == *\" $word \"* ]]; then\n"
           "            [[ ${COMP_WORDS[i + 1]} == = ]] && ((i++))\n"
           "            ((i++))\n"
           "        fi\n"
           "    done\n"
           "    if [[ -z $ended && $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
           "    elif [[ -n $commands ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
           "    elif [[ ${arguments[n]} == file ]]; then\n"
           "        _ulv_files -f\n"
           "    elif [[ ${arguments[n]} == folder ]]; then\n"
           "        _ulv_files -d\n"
           "    fi\n"
           "}\n"
           "complete -F _ulv ulv\n";
}

std::string zshSpec(const Option& o)
{
    const std::string description = "[" + brief(o.help) + "]";
    const Kind kind = o.kindOf();
    // In an _arguments spec "(- *)" rules out all other options and arguments once this one is
    // there, as the parser stops at these options too.
    if (o.name == "-h" || o.name == "--help" || o.name == "--version")
        return "'(- *)" + o.name + description + "'";
    if (kind == Kind::flag)
        return "'" + o.name + description + "'";
    // A long option takes its value after "=" or as the next word.
    const std::string name = o.name.starts_with("--") ? o.name + "=" : o.name;
    // The text zsh shows for the value. For a choice it is replaced by "valor" below, because
    // valueName may be the whole list of choices.
    const std::string message = asciiLowered(o.valueName().empty() ? "valor" : o.valueName());
    // A single space makes _arguments show the message and offer nothing, which suits an integer.
    std::string action = " ";
    if (kind == Kind::file)
        action = "_files";
    else if (kind == Kind::folder)
        action = "_files -/";
    else if (kind == Kind::choice)
        action = std::string("(").append(escapedWords(o.choices)).append(")");
    return "'" + name + description + ":" + (kind == Kind::choice ? "valor" : message) + ":" + action + "'";
}

std::string zsh(const Command& root)
{
    const auto nodes = nodesOf(root);
    std::string paths, cases;
    for (const auto& n : nodes) {
        // Written with a leading space for the same reason as in bash: $command starts empty and
        // each word is added after a space.
        if (!n.path.empty())
            paths += std::string(paths.empty() ? "" : "|") + "' " + n.path + "'";
        cases += "    ('" + (n.path.empty() ? "" : " " + n.path) + "')\n";
        std::string specs;
        for (const auto& o : optionsOf(n))
            specs += " \\\n        " + zshSpec(o);
        // A group offers options when the word begins with "-" and its commands otherwise;
        // _arguments alone does not offer them with their descriptions.
        if (!n.command->run) {
            std::string list;
            for (const auto& c : n.command->commands)
                list += " '" + c.name + ":" + summaryOf(c) + "'";
            // The list begins with a space, which substr takes off. A group must have at least one
            // command, since substr(1) throws on empty text.
            cases += "      if [[ $PREFIX == -* ]]; then\n"
                     "        _arguments" + specs + "\n"
                     "      else\n"
                     "        local -a commands\n"
                     "        commands=(" + list.substr(1) + ")\n"
                     "        _describe -t commands " + (n.path.empty() ? "comando" : "subcomando") + " commands\n"
                     "      fi\n"
                     "      ;;\n";
            continue;
        }
        // Two colons mark an argument that may be left out, one colon a required one, so "[PASTA]"
        // gives an entry that starts with "::" and completes folders.
        for (const auto& a : n.command->arguments)
            specs += " \\\n        '" + std::string(isOptionalArgument(a) ? "::" : ":") + asciiLowered(bare(a)) + ":" +
                     (isFolderArgument(a) ? "_files -/" : "_files") + "'";
        // With -S no options are offered after "--", where the parser takes each word as an
        // argument.
        cases += "      _arguments -S" + specs + "\n      ;;\n";
    }
    // zsh counts words from 1, so i starts at 2, just after "ulv". The command's words are then
    // removed, because _arguments expects the options right after the program. For "ulv spawns map
    // -o" i ends at 4, words becomes (ulv -o) and CURRENT goes from 4 to 2. The quotes and (@)
    // keep an empty word still being typed.
    return "#compdef ulv\n"
           "# zsh completion for ulv, made from its command tree by 'ulv --completions zsh'.\n"
           "\n"
           "_ulv() {\n"
           "  # The words that name the command.\n"
           "  local command= i=2\n"
           "  while (( i < CURRENT )); do\n"
           "    case \"$command $words[i]\" in\n"
           "      (" + paths + ") command=\"$command $words[i]\"; (( i++ )) ;;\n"
           "      (*) break ;;\n"
           "    esac\n"
           "  done\n"
           "  # The command's own words, as _arguments takes them.\n"
           "  words=(ulv \"${(@)words[i,-1]}\")\n"
           "  (( CURRENT -= i - 2 ))\n"
           "  case $command in\n" + cases +
           "  esac\n"
           "}\n"
           "\n"
           "_ulv \"$@\"\n";
}

std::string fish(const Command& root)
{
    const auto nodes = nodesOf(root);
    std::string paths, kinds, lines;
    for (const auto& n : nodes) {
        // Here the path includes "ulv", because the fish script starts its walk from that word and
        // not from empty text.
        const std::string path = n.path.empty() ? "ulv" : "ulv " + n.path;
        if (!n.path.empty())
            paths += " '" + path + "'";
        // Limits a line to one command: it applies when the typed path is exactly this one, so
        // options of a group do not show up under its commands.
        const std::string condition = " -n \"__ulv_is '" + path + "'\"";
        for (const auto& c : n.command->commands)
            lines += "complete -c ulv" + condition + " -a " + c.name + " -d '" + summaryOf(c) + "'\n";
        std::vector<std::string> valued, arguments;
        for (const auto& o : optionsOf(n)) {
            const Kind kind = o.kindOf();
            // fish wants the name without its dashes: "--size" becomes "-l size" and "-h" becomes
            // "-s h".
            std::string line = "complete -c ulv" + condition +
                               (o.name.starts_with("--") ? " -l " + o.name.substr(2) : " -s " + o.name.substr(1));
            if (kind != Kind::flag)
                valued.push_back(o.name);
            // The script turns file names off for the whole program, so a file option has to ask
            // for them again with -F. With -x a value is required and just the given list is
            // offered, which for an integer is nothing.
            if (kind == Kind::file)
                line += " -r -F";
            else if (kind == Kind::folder)
                line += " -x -a '(__fish_complete_directories (commandline -ct))'";
            else if (kind == Kind::choice)
                line += " -x -a '" + escapedWords(o.choices) + "'";
            else if (kind != Kind::flag)
                line += " -x";
            if (!o.help.empty())
                line += " -d '" + brief(o.help) + "'";
            lines += line + "\n";
        }
        for (const auto& a : n.command->arguments)
            arguments.push_back(isFolderArgument(a) ? "folder" : "file");
        // A command with neither gets no case, and the two lists stay empty as the script declares
        // them.
        if (!valued.empty() || !arguments.empty()) {
            kinds += "        case '" + path + "'\n";
            if (!valued.empty())
                kinds += "            set valued " + words(valued) + "\n";
            if (!arguments.empty())
                kinds += "            set arguments " + words(arguments) + "\n";
        }
    }
    // __ulv_command prints two lines, the path and the kind of the argument being typed; __ulv_is
    // compares the first and __ulv_argument the second. Lists in fish start at 1, so n does too:
    // for "ulv spawns map -o x " with -o taking a value, both words are skipped, n stays 1 and the
    // first argument's kind is printed, or "none" when the command has no such argument.
    return "# fish completion for ulv, made from its command tree by 'ulv --completions fish'.\n"
           "\n"
           "# The command typed so far (\"ulv spawns map\"), then what the word being\n"
           "# typed is as an argument: file, folder or none.\n"
           "function __ulv_command\n"
           "    set -l words (commandline -opc)\n"
           "    set -l command ulv\n"
           "    set -l i 2\n"
           "    while test $i -le (count $words)\n"
           "        switch \"$command $words[$i]\"\n"
           "            case" + paths + "\n"
           "                set command \"$command $words[$i]\"\n"
           "                set i (math $i + 1)\n"
           "            case '*'\n"
           "                break\n"
           "        end\n"
           "    end\n"
           "    set -l valued\n"
           "    set -l arguments\n"
           "    switch $command\n" + kinds +
           "    end\n"
           "    # The arguments before the one typed, options and their values left out.\n"
           "    set -l n 1\n"
           "    set -l ended 0\n"
           "    while test $i -le (count $words)\n"
           "        set -l word $words[$i]\n"
           "        if test $ended = 1; or test \"$word\" = -; or not string match -q -- '-*' $word\n"
           "            set n (math $n + 1)\n"
           "        else if test \"$word\" = --\n"
           "            set ended 1\n"
           "        else if contains -- $word $valued\n"
           "            set i (math $i + 1)\n"
           "        end\n"
           "        set i (math $i + 1)\n"
           "    end\n"
           "    echo $command\n"
           "    if set -q arguments[$n]\n"
           "        echo $arguments[$n]\n"
           "    else\n"
           "        echo none\n"
           "    end\n"
           "end\n"
           "\n"
           "function __ulv_is\n"
           "    test (__ulv_command)[1] = \"$argv[1]\"\n"
           "end\n"
           "\n"
           "function __ulv_argument\n"
           "    test (__ulv_command)[2] = \"$argv[1]\"\n"
           "end\n"
           "\n"
           "complete -c ulv -f\n" +
           lines +
           "complete -c ulv -n '__ulv_argument file' -F\n"
           "complete -c ulv -n '__ulv_argument folder' -x -a '(__fish_complete_directories (commandline -ct))'\n";
}

} // namespace

// The names must match exactly. For any other shell `script` is left untouched and the result is
// false, which the parser turns into a usage error.
bool completionScript(const Command& root, const std::string& shell, std::string& script)
{
    if (shell == "bash")
        script = bash(root);
    else if (shell == "zsh")
        script = zsh(root);
    else if (shell == "fish")
        script = fish(root);
    else
        return false;
    return true;
}

} // namespace ulv::cli
