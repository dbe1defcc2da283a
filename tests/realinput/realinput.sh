#!/usr/bin/env bash
# The built editor on a real X server (Xvfb), with openbox as its window
# manager when there is one, driven by real X input (xdotool's XTEST mouse
# and keys): input then reaches each window as the window system delivers it,
# which offscreen tests cannot show. Each case works in a working folder of
# its own made by `ulv gen` and checks the files it leaves.
#
# Usage: realinput.sh PATH-TO-tools-ulv PATH-TO-ulv
# REALINPUT_DISPLAYS: the X display numbers to try, numbers or ranges such
# as 110-114 (default 90-199).
# REALINPUT_SHOT: a file to save a picture of the lock wait in (ImageMagick).
# REALINPUT_NO_WM=1: no window manager, even where openbox is installed.
# Exits 77 (skipped) when no X server program is installed.
set -u
command -v Xvfb >/dev/null || { echo "SKIP: no X server program (Xvfb) is installed"; exit 77; }
bin=$(realpath "$1")
ulv=$(realpath "$2")
displays=
for range in ${REALINPUT_DISPLAYS:-90-199}; do
    case $range in
    *-*) displays="$displays $(seq "${range%-*}" "${range#*-}")" ;;
    *) displays="$displays $range" ;;
    esac
done
for tool in xdotool xprop flock; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/deps.sh installs it"; exit 1; }
done

work=$(mktemp -d)
chmod 700 "$work"
xvfb= wm= editor= holder=
stop() { # PID: ends it and waits for it
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
# The editor asks about unsaved work on SIGTERM, as on closing: the cases
# end it as a crash would, without a question.
stop_editor() {
    [ -n "$1" ] || return 0
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
cleanup() {
    stop_editor "$editor"
    stop "$holder"
    stop "$wm"
    stop "$xvfb"
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_STATE_HOME="$work/state"
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"

case_name=
fail() {
    echo "FAIL: $case_name: $*"
    [ -s "$work/editor.log" ] && { echo "the editor said:"; cat "$work/editor.log"; }
    exit 1
}
# Runs COMMAND... every tenth of a second until it succeeds, for at most
# SECONDS.
poll() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    while [ "$tries" -gt 0 ]; do
        "$@" && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

# ---- the X server and the window manager ----------------------------------

start_x() {
    local n
    for n in $displays; do
        [ -e "/tmp/.X$n-lock" ] && continue
        : >"$work/display"
        Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -displayfd 3 3>"$work/display" 2>"$work/xvfb.log" &
        xvfb=$!
        if poll 10 test -s "$work/display"; then
            export DISPLAY=":$n"
            return 0
        fi
        stop "$xvfb"
        xvfb=
    done
    echo "no X display could be started on any of: $(echo $displays)"
    cat "$work/xvfb.log"
    exit 1
}
start_x

wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
if [ -z "${REALINPUT_NO_WM:-}" ] && command -v openbox >/dev/null; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm=$!
    poll 10 wm_ready || { cat "$work/openbox.log"; echo "openbox did not start"; exit 1; }
    echo "window manager: openbox on $DISPLAY"
else
    wm=
    echo "window manager: none on $DISPLAY (the close-box cases are left out)"
fi

# ---- the editor's windows -------------------------------------------------

# The main window's caption (it goes on with the working folder's name); the
# dialogs and questions carry the application's name.
main_caption='^QEL [|] Tools - Ulv'
dialog_caption='^Tools-Ulv$'

dialogs() { xdotool search --onlyvisible --name "$dialog_caption" 2>/dev/null | sort; }
# Prints a shown dialog that is not among BEFORE (a list of window ids).
new_dialog() {
    local before=$1 id
    for id in $(dialogs); do
        printf '%s\n' "$before" | grep -qx "$id" || { echo "$id"; return 0; }
    done
    return 1
}
# Waits for a dialog that was not shown before, and prints its id.
await_dialog() {
    local before=$1 id
    for _ in $(seq 100); do
        id=$(new_dialog "$before") && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
shown() { dialogs | grep -qx "$1"; }
gone() { ! shown "$1"; }
focus() {
    if [ -n "$wm" ]; then
        xdotool windowactivate --sync "$1" >/dev/null 2>&1
    else
        xdotool windowfocus --sync "$1" >/dev/null 2>&1
    fi
}
# A click of the left button at X Y inside the window WINDOW.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
double_click() { xdotool mousemove --window "$1" "$2" "$3" click --repeat 2 --delay 80 1; }
key() { xdotool key "$@"; }

# Where the creature page's controls are in the main window's client area
# (the page's form lays them out at fixed places, below the menu bar).
menu_bar=19
tab_creatures="30 $((11 + menu_bar))"
button_load="95 $((508 + menu_bar))"
button_save="51 $((84 + menu_bar))"
button_delete="51 $((111 + menu_bar))"
edit_level="306 $((132 + menu_bar))" # near its left end, which stays where it is if it widens
list_row() { echo "50 $((160 + menu_bar + 13 * $1))"; } # below the filter field; rows are 13 pixels high

# Makes the case's working folder with `ulv gen` and starts the editor in
# it, on the file FILE of it when one is given, then waits for its window.
launch_editor() {
    folder=$work/$case_name
    "$ulv" gen "$folder" --creatures 5 --spawns 3 --items 5 >/dev/null || fail "ulv gen failed"
    cp -r "$folder/npc" "$work/$case_name.npc"
    cp "$folder/itemlist.csv" "$work/$case_name.itemlist.csv"
    local target=$folder
    [ -n "${1:-}" ] && target=$folder/$1
    (cd "$folder" && exec "$bin" "$target") >"$work/editor.log" 2>&1 &
    editor=$!
    main=
    for _ in $(seq 300); do
        kill -0 "$editor" 2>/dev/null || fail "the editor did not start"
        main=$(xdotool search --onlyvisible --name "$main_caption" 2>/dev/null | head -n 1)
        [ -n "$main" ] && break
        sleep 0.1
    done
    [ -n "$main" ] || fail "the main window did not appear"
    focus "$main"
    sleep 0.3
}
# The editor in the case's folder, with the creatures loaded.
start_editor() {
    launch_editor
    click "$main" $tab_creatures
    click "$main" $button_load
    sleep 0.5
    [ -z "$(dialogs)" ] || fail "Load showed a message"
}
# Opens the first creature (Bruxa_Louco) and types a level of LEVEL.
open_and_type() {
    double_click "$main" $(list_row 0)
    sleep 0.3
    click "$main" $edit_level
    key ctrl+a
    xdotool type "$1"
    sleep 0.2
}
creature=Bruxa_Louco
unchanged() { cmp -s "$folder/npc/$creature" "$work/$case_name.npc/$creature"; }
has_level() { "$ulv" creature show "$folder/npc/$creature" | grep -Eq "^status\.level +$1\$"; }
end_editor() {
    kill -0 "$editor" 2>/dev/null || fail "the editor ended by itself"
    stop_editor "$editor"
    editor=
}
pass() { echo "PASS: $case_name"; }

# ---- the lock wait ----------------------------------------------------------

# Another process holds the working folder's lock; "Salvar" waits for it in
# a dialog that names the holder. HOW gives the wait up: the dialog must go
# while the lock is still held, and nothing is written after the holder lets
# go.
lock_wait_given_up() {
    local how=$1
    start_editor
    open_and_type 77
    (cd "$folder" && exec flock --no-fork -x . sleep 600) &
    holder=$!
    poll 10 sh -c '! flock -n "$1" true' _ "$folder" || fail "the holder did not take the lock"
    local before wait
    before=$(dialogs)
    click "$main" $button_save
    wait=$(await_dialog "$before") || fail "no lock-wait dialog"
    sleep 0.5 # a few turns of the editor's loop with the dialog up
    if [ -n "${REALINPUT_SHOT:-}" ] && command -v import >/dev/null; then
        import -window root "$REALINPUT_SHOT"
        REALINPUT_SHOT=
    fi
    focus "$wait"
    case $how in
    click)
        eval "$(xdotool getwindowgeometry --shell "$wait")"
        click "$wait" $((WIDTH - 40)) $((HEIGHT - 23)) # "Cancelar", bottom right
        ;;
    escape) key Escape ;;
    close) key alt+F4 ;; # openbox's close of the active window
    esac
    poll 5 gone "$wait" || fail "the lock-wait dialog stayed"
    kill -0 "$holder" || fail "the holder let go too early"
    # The page says that nothing was saved and why.
    local said
    said=$(await_dialog "$before") || fail "no message after the wait was given up"
    focus "$said"
    key Return
    poll 5 gone "$said" || fail "the message stayed"
    stop "$holder"
    holder=
    sleep 1.5
    unchanged || fail "the creature was written after the wait was given up"
    end_editor
    pass
}

case_name=lock-wait-cancelar-clicked; lock_wait_given_up click
case_name=lock-wait-escape; lock_wait_given_up escape
if [ -n "$wm" ]; then
    case_name=lock-wait-close-box; lock_wait_given_up close
fi

# ---- the questions ----------------------------------------------------------

# Typed work, then Load: Escape is "Cancelar" (nothing written, the typed
# work stays and is asked about again), Enter is "Salvar". With a window
# manager, the main window's close box asks too, and Enter saves and ends.
case_name=unsaved-work-question
start_editor
open_and_type 77
before=$(dialogs)
click "$main" $button_load
question=$(await_dialog "$before") || fail "Load asked nothing about the typed level"
key Escape
poll 5 gone "$question" || fail "Escape did not answer the question"
unchanged || fail "Cancelar wrote the creature"
click "$main" $button_load
question=$(await_dialog "$before") || fail "the second Load asked nothing"
key Return
poll 5 gone "$question" || fail "Enter did not answer the question"
poll 5 has_level 77 || fail "Salvar did not write the typed level"
if [ -n "$wm" ]; then
    open_and_type 78
    focus "$main"
    key alt+F4
    question=$(await_dialog "$before") || fail "the close box asked nothing"
    key Return
    poll 10 sh -c '! kill -0 "$1" 2>/dev/null' _ "$editor" || fail "the editor did not end after Salvar"
    wait "$editor" 2>/dev/null
    editor=
    has_level 78 || fail "Salvar on closing did not write the typed level"
else
    end_editor
fi
pass

# "Deletar" of a creature whose file changed on disk since Load asks first:
# Escape is "Não" (nothing deleted, and the page says so); "Sim" (the other
# button: Tab, then space) sends the file to the trash.
case_name=delete-question
start_editor
double_click "$main" $(list_row 0)
printf 'x' | dd of="$folder/npc/$creature" bs=1 seek=700 conv=notrunc status=none
before=$(dialogs)
click "$main" $button_delete
question=$(await_dialog "$before") || fail "Deletar asked nothing"
key Escape
poll 5 gone "$question" || fail "Escape did not answer the question"
said=$(await_dialog "$before") || fail "Não said nothing"
focus "$said"
key Return
poll 5 gone "$said" || fail "the message stayed"
[ -f "$folder/npc/$creature" ] || fail "Não deleted the creature"
click "$main" $button_delete
question=$(await_dialog "$before") || fail "the second Deletar asked nothing"
key Tab space
poll 5 gone "$question" || fail "Sim did not answer the question"
poll 5 test -f "$XDG_DATA_HOME/Trash/files/$creature" || fail "Sim did not send the creature to the trash"
[ ! -e "$folder/npc/$creature" ] || fail "the creature stayed in npc/"
# A word on where the file went, when the page gives one in a box.
if said=$(new_dialog "$before"); then
    focus "$said"
    key Return
fi
end_editor
pass

# A typed level, then a double click on another creature of the list: the
# page asks about the open one. Escape keeps it open and unsaved; Enter
# saves it, and the other one opens.
case_name=typed-edit-then-another-row
start_editor
open_and_type 77
before=$(dialogs)
double_click "$main" $(list_row 1)
question=$(await_dialog "$before") || fail "opening another creature asked nothing"
key Escape
poll 5 gone "$question" || fail "Escape did not answer the question"
unchanged || fail "Cancelar wrote the creature"
double_click "$main" $(list_row 1)
question=$(await_dialog "$before") || fail "the second double click asked nothing"
key Return
poll 5 gone "$question" || fail "Enter did not answer the question"
poll 5 has_level 77 || fail "Salvar did not write the typed level"
end_editor
pass

# ---- the compare with another folder ----------------------------------------

# Waits for a shown window whose caption is CAPTION (a pattern), and prints
# its id.
await_window() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
chooser_caption='^Escolha a pasta de trabalho do servidor$'
# "Comparar com pasta…" from the menu bar's "Arquivo", by its keys.
choose_compare() {
    focus "$main"
    key alt+a
    sleep 0.3
    key c
    await_window "$chooser_caption"
}

# "Comparar com pasta…" asks for the folder: Escape gives the chooser up
# without a word; a folder that is no server folder is named in a message
# that Enter closes; another server folder whose lock another process holds
# is compared at once (no lock wait), and nothing is written in it.
case_name=compare-folder
start_editor
other=$work/$case_name.other
"$ulv" gen "$other" --creatures 5 --spawns 3 --items 5 --seed 2 >/dev/null || fail "ulv gen failed"
cp -a "$other" "$work/$case_name.other-before"
mkdir "$work/$case_name.empty"
(cd "$other" && exec flock --no-fork -x . sleep 600) &
holder=$!
poll 10 sh -c '! flock -n "$1" true' _ "$other" || fail "the holder did not take the lock"
before=$(dialogs)
chooser=$(choose_compare) || fail "Comparar com pasta… showed no folder chooser"
key Escape
poll 5 sh -c '! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1' _ "$chooser_caption" ||
    fail "Escape did not close the chooser"
sleep 0.3
[ -z "$(new_dialog "$before")" ] || fail "giving the chooser up showed a message"
chooser=$(choose_compare) || fail "the second Comparar com pasta… showed no chooser"
xdotool type "$work/$case_name.empty"
key Return
said=$(await_dialog "$before") || fail "a folder without npc/ was not named"
focus "$said"
key Return
poll 5 gone "$said" || fail "Enter did not close the message"
chooser=$(choose_compare) || fail "the third Comparar com pasta… showed no chooser"
xdotool type "$other"
key Return
sleep 1
[ -z "$(new_dialog "$before")" ] || fail "the compare with a locked folder showed a dialog"
kill -0 "$holder" || fail "the holder let go too early"
diff -r "$other" "$work/$case_name.other-before" >/dev/null || fail "the compare wrote in the other folder"
stop "$holder"
holder=
end_editor
pass

# ---- the item page's save in the server's layout ------------------------------

# Where the item page's controls are; the editor started on the item list
# shows the page with its input/output box open.
item_box_ok="166 $((380 + menu_bar))"
item_confirm="51 $((84 + menu_bar))"
item_save="51 $((112 + menu_bar))"
edit_meshid="413 $((83 + menu_bar))" # near its left end
saved_lists() { ls "$folder" | grep -F 'itemlist.csv['; }
modified() { xdotool getwindowname "$main" | grep -q '[*]$'; }

# "Layout da gravação: servidor" (as the settings keep it) and an item given
# a meshId, for which that layout has no column: "Salvar" names the item and
# asks first. Escape and Enter are "Não": no file, and the list stays
# unsaved. "Sim" (Tab, then space): the new file holds the same items with the
# meshId left out, the bytes `ulv items pack --layout read` writes of them,
# and the list the editor read stays as it was.
case_name=server-layout-question
settings=$XDG_CONFIG_HOME/Tools-Ulv/tools-ulv.ini
[ -f "$settings" ] && cp "$settings" "$work/settings.ini"
mkdir -p "$XDG_CONFIG_HOME/Tools-Ulv"
printf '[items]\nsaveLayout=servidor\n' >"$settings"
launch_editor itemlist.csv
click "$main" $item_box_ok
sleep 0.5
[ -z "$(dialogs)" ] || fail "loading the item list showed a message"
double_click "$main" $(list_row 0)
sleep 0.3
click "$main" $edit_meshid
key ctrl+a
xdotool type 1609
click "$main" $item_confirm
sleep 0.3
modified || fail "Confirmar left the list as it was"
before=$(dialogs)
click "$main" $item_save
question=$(await_dialog "$before") || fail "Salvar asked nothing about the meshId"
focus "$question"
key Escape
poll 5 gone "$question" || fail "Escape did not answer the question"
sleep 0.5
[ -z "$(new_dialog "$before")" ] || fail "Não showed a message"
[ -z "$(saved_lists)" ] || fail "Não wrote $(saved_lists)"
modified || fail "Não left the list as saved"
click "$main" $item_save
question=$(await_dialog "$before") || fail "the second Salvar asked nothing"
focus "$question"
key Return
poll 5 gone "$question" || fail "Enter did not answer the question"
sleep 0.5
[ -z "$(saved_lists)" ] || fail "Enter wrote $(saved_lists)"
modified || fail "Enter left the list as saved"
click "$main" $item_save
question=$(await_dialog "$before") || fail "the third Salvar asked nothing"
focus "$question"
key Tab space
poll 5 gone "$question" || fail "Tab and space did not answer the question"
poll 5 sh -c 'ls "$1" | grep -qF "itemlist.csv["' _ "$folder" || fail "Sim wrote no file"
saved=$folder/$(saved_lists)
poll 5 sh -c '! xdotool getwindowname "$1" | grep -q "[*]$"' _ "$main" || fail "the list is unsaved after Sim"
cmp -s "$folder/itemlist.csv" "$work/$case_name.itemlist.csv" || fail "the list the editor read changed"
"$ulv" items check "$saved" >/dev/null || fail "ulv items check finds problems in $saved"
[ "$("$ulv" items show "$saved")" = "$("$ulv" items show "$folder/itemlist.csv")" ] ||
    fail "the saved items are not the ones read, the meshId left out"
"$ulv" items show --json "$saved" | "$ulv" items pack - "$work/packed.csv" --layout read ||
    fail "ulv items pack failed"
cmp -s "$saved" "$work/packed.csv" || fail "the saved bytes are not what ulv items pack --layout read writes"
end_editor
if [ -f "$work/settings.ini" ]; then cp "$work/settings.ini" "$settings"; else rm -f "$settings"; fi
pass
