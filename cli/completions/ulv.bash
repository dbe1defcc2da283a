# bash completion for ulv: commands, their options and file arguments.
_ulv()
{
    local cur prev words cword
    _init_completion || return

    local groups="creature creatures spawns items check gen"
    local group=${words[1]} command=${words[2]}
    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$groups --help --version" -- "$cur"))
        return
    fi
    if ((cword == 2)); then
        case $group in
        creature) COMPREPLY=($(compgen -W "show pack --help" -- "$cur")); return ;;
        creatures) COMPREPLY=($(compgen -W "table apply --help" -- "$cur")); return ;;
        spawns) COMPREPLY=($(compgen -W "check show pack map --help" -- "$cur")); return ;;
        items) COMPREPLY=($(compgen -W "check show pack --help" -- "$cur")); return ;;
        esac
    fi

    local options=""
    case "$group $command" in
    "creature show"*) options="--json" ;;
    "creatures table"*) options="-o --json" ;;
    "creatures apply"*) options="--dry-run" ;;
    "spawns check"*) options="--json" ;;
    "spawns show"*) options="--json" ;;
    "spawns pack"*) options="--drop-invalid" ;;
    "spawns map"*) options="-o --size --labels" ;;
    "items check"*) options="--json" ;;
    "items show"*) options="--json --layout" ;;
    "items pack"*) options="--layout" ;;
    "check "*) options="--items --json" ;;
    "gen "*) options="--creatures --spawns --items --seed" ;;
    esac
    case $prev in
    --layout) COMPREPLY=($(compgen -W "read written" -- "$cur")); return ;;
    --size | --creatures | --spawns | --seed) return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
        return
    fi
    case $group in
    check | gen) _filedir -d ;;
    creatures) [[ $command == table ]] && _filedir -d || _filedir ;;
    *) _filedir ;;
    esac
}
complete -F _ulv ulv
