#!/usr/bin/env zsh -f
# Completes one command line in an interactive zsh, as a Tab would, and prints
# each candidate offered on a line of its own.
# Usage: zsh -f zsh-complete.zsh COMPLETION-FOLDER LINE
folder=$1 line=$2
out=$(mktemp) || exit 1
zmodload zsh/zpty || exit 1

# Waits until the shell has written `mark` to the file.
wait_for() {
  local i
  for i in {1..100}; do
    grep -qx -- $1 $out 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

zpty shell zsh -f -i
zpty -w shell "PS1= PS2= RPS1=; unsetopt BEEP; fpath=(${(q)folder} \$fpath)"
zpty -w shell "autoload -Uz compinit && compinit -u -D"
# Each candidate a completion function adds goes to the file as well.
zpty -w shell "compadd() {
  if [[ \${@[1,(i)(-|--)]} == *-(O|A|D)\\ * ]]; then builtin compadd \"\$@\"; return; fi
  local -a hits; builtin compadd -A hits \"\$@\"; print -rl -- \$hits >> ${(q)out}; builtin compadd \"\$@\"
}"
zpty -w shell "print -r -- __ready__ >> ${(q)out}"
wait_for __ready__ || { zpty -d shell; rm -f $out; exit 1 }
zpty -w -n shell "$line"$'\t'
# After the completion, the line is dropped and the end is marked.
zpty -w shell $'\C-u'"print -r -- __end__ >> ${(q)out}"
wait_for __end__
ended=$?
zpty -d shell
grep -vx -e __ready__ -e __end__ $out | sort -u
rm -f $out
exit $ended
