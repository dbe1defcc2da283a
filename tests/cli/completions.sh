#!/usr/bin/env bash
# Runs a shell's completion of ulv (the script the build made) on a few
# command lines in a folder holding two files and a folder, and checks what
# it offers. Usage: completions.sh bash|zsh|fish COMPLETIONS-FOLDER TESTS-FOLDER
set -u
shell=$1 completions=$2 tests=$3
command -v "$shell" >/dev/null || { echo "FAIL: $shell is not installed (scripts/deps.sh)"; exit 1; }
work=$(mktemp -d) home=$(mktemp -d)
trap 'rm -rf "$work" "$home"' EXIT
cd "$work" && mkdir pasta && touch a.json t.csv
# fish makes its folders in the user's home even without a configuration.
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache

# The candidates for LINE, one per line, a folder's without its slash.
offered() {
    case $shell in
    bash)
        bash --norc --noprofile -c '
            source "$1/ulv.bash"
            read -ra COMP_WORDS <<<"$2"
            [[ $2 == *" " ]] && COMP_WORDS+=("")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$2 COMP_POINT=${#2}
            _ulv
            printf "%s\n" "${COMPREPLY[@]}"' _ "$completions" "$1" ;;
    # zsh gives each match as it goes on the line: a ';' quoted as '\;'.
    zsh) zsh -f "$tests/zsh-complete.zsh" "$completions" "$1" | sed 's|^\\;$|;|' ;;
    fish) fish --no-config -c "source '$completions/ulv.fish'; complete -C '$1'" | cut -f1 ;;
    esac | sed 's|/$||' | grep -v '^$' | sort -u
}

failed=0
# LINE | offered | not offered
while IFS='|' read -r line wanted unwanted; do
    got=$(offered "$line")
    for w in $wanted; do
        grep -qxF -- "$w" <<<"$got" || { echo "FAIL: '$line' does not offer $w; offers: $(echo $got)"; failed=1; }
    done
    for w in $unwanted; do
        ! grep -qxF -- "$w" <<<"$got" || { echo "FAIL: '$line' offers $w; offers: $(echo $got)"; failed=1; }
    done
done <<'CASES'
ulv |creature creatures spawns items check diff gen|a.json --json
ulv spawns |check show pack map|gen a.json
ulv creature show |a.json pasta|show
ulv creature show --|--json --help|a.json
ulv creatures table -o |a.json t.csv pasta|--json
ulv creatures apply |a.json t.csv|
ulv creatures apply t.csv |pasta|a.json t.csv
ulv spawns pack a.json |a.json t.csv|
ulv spawns map --size ||a.json pasta
ulv items show t.csv --layout |read written|a.json
ulv check --items |a.json t.csv|
ulv check |pasta|a.json --json
ulv check --|--kind --ignore --summary --json|a.json
ulv check --ignore |slot-item spawn-creature item-repeated|a.json pasta
ulv creatures apply t.csv --|--partial --force --dry-run|a.json
ulv gen --|--creatures --spawns --items --seed --faults --help|pasta
ulv creatures table --sep |, ;|a.json pasta
ulv gen |pasta|a.json
ulv diff |pasta|a.json
ulv diff pasta |pasta|a.json
ulv diff pasta pasta --|--json|a.json
CASES
[ $failed = 0 ] && echo "$shell: ok"
exit $failed
