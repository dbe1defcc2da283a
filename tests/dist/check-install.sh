#!/bin/sh
# Usage: check-install.sh BUILD-DIR SOURCE-DIR GUI(ON|OFF) DESKTOP-FILE-VALIDATE APPSTREAMCLI
set -eu
build=$1 source=$2 gui=$3 desktop_validate=$4 appstream=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix=$work/root/usr
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
echo "Installed tree:"
(cd "$work/root" && find . | sort)

id=org.toolsulv.ToolsUlv
files="bin/ulv share/man/man1/ulv.1.gz share/doc/tools-ulv/copyright share/doc/tools-ulv/changelog.gz"
[ "$gui" = ON ] && files="$files bin/tools-ulv share/man/man1/tools-ulv.1.gz share/applications/$id.desktop
  share/icons/hicolor/scalable/apps/$id.svg share/metainfo/$id.metainfo.xml share/mime/packages/$id.xml"
# The completions where each shell looks under a prefix other than /usr.
files="$files share/bash-completion/completions/ulv share/zsh/site-functions/_ulv
  share/fish/vendor_completions.d/ulv.fish"
for f in $files; do
    [ -s "$prefix/$f" ] || fail "$f is not installed"
done

"$prefix/bin/ulv" --help >/dev/null || fail "the installed ulv does not answer --help"
# Every manual page has the sections a reader looks for (in Portuguese).
check_manpage() {
    zcat "$prefix/share/man/man1/$1.1.gz" >"$work/$1.1"
    grep -q "^\.TH $2 1" "$work/$1.1" || fail "$1.1 has no title line"
    for section in NOME SINOPSE DESCRIÇÃO OPÇÕES ARQUIVOS 'STATUS DE SAÍDA' EXEMPLOS 'VEJA TAMBÉM'; do
        grep -q "^\.SH $section\$" "$work/$1.1" || fail "$1.1 lacks the section $section"
    done
    ! grep -q '@[A-Z]*@' "$work/$1.1" || fail "$1.1 has a placeholder left"
    # Shown 80 columns wide, no line is wider (the page's own lines neither).
    if command -v man >/dev/null; then
        width=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$work/$1.1" 2>/dev/null | LC_ALL=C.UTF-8 wc -L)
        [ "$width" -le 80 ] || fail "$1.1 shown in 80 columns has a line of $width"
    fi
    width=$(LC_ALL=C.UTF-8 wc -L <"$work/$1.1")
    [ "$width" -le 80 ] || fail "$1.1 has a line of $width columns"
}
check_manpage ulv ULV
grep -q '^\.SS "ulv items check"' "$work/ulv.1" || fail "ulv.1 lacks a command's section"
grep -q '^License: Expat$' "$prefix/share/doc/tools-ulv/copyright" || fail "copyright names no licence"

if [ "$gui" = ON ]; then
    "$prefix/bin/tools-ulv" --help | grep -q 'tools-ulv \[PASTA | ARQUIVO\]' || fail "tools-ulv --help"
    [ "$("$prefix/bin/tools-ulv" --version)" = "tools-ulv $(dpkg-parsechangelog -l "$source/dist/changelog" -S Version)" ] ||
        fail "tools-ulv --version does not give the changelog's version"
    check_manpage tools-ulv TOOLS-ULV
    ! grep -q 'print' "$work/tools-ulv.1" || fail "tools-ulv.1 shows the smoke test's option"
    # Without a display it says what to do in one line, instead of aborting.
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/tools-ulv" 2>"$work/nodisplay" || status=$?
    [ "$status" -eq 1 ] || fail "tools-ulv without a display ended with $status"
    [ "$(wc -l <"$work/nodisplay")" -eq 1 ] && grep -q 'ssh -X' "$work/nodisplay" || {
        cat "$work/nodisplay"; fail "tools-ulv without a display does not say what to do"; }
    cmp "$source/dist/tools-ulv.svg" "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "icon differs"
    grep -q '^Exec=tools-ulv %f$' "$prefix/share/applications/$id.desktop" || fail "Exec line"
    # "Open with" offers it for the server's spawn list, item list and effect
    # names, by types of their own under text/plain, text/csv and
    # text/x-chdr; never for folders, every text file, CSV file or C header,
    # whose default program it would become where nothing else names them.
    desktop=$prefix/share/applications/$id.desktop metainfo=$prefix/share/metainfo/$id.metainfo.xml
    mimetypes=$(sed -n 's/^MimeType=//p' "$desktop")
    [ -n "$mimetypes" ] || fail "the desktop entry names no file type"
    # The software centre shows the same file types and categories.
    listed() { sed -n "s|.*<$1>\(.*\)</$1>.*|\1;|p" "$metainfo" | tr -d '\n'; }
    [ "$(listed mediatype)" = "$mimetypes" ] || fail "the metainfo's media types are not $mimetypes"
    categories=$(sed -n 's/^Categories=//p' "$desktop")
    [ "$(listed category)" = "$categories" ] || fail "the metainfo's categories are not $categories"
    # With the package's types in the desktop's database (as the package's
    # trigger builds it), each server file has a type the entry names and
    # every other file keeps its own; the editor is the default program of
    # the server's files and of no other file.
    command -v update-mime-database >/dev/null && command -v update-desktop-database >/dev/null &&
        command -v gio >/dev/null || fail "update-mime-database, update-desktop-database or gio is missing (scripts/deps.sh)"
    mkdir -p "$work/data/mime/packages" "$work/files"
    cp /usr/share/mime/packages/freedesktop.org.xml "$prefix/share/mime/packages/$id.xml" "$work/data/mime/packages/"
    update-mime-database "$work/data/mime" >"$work/mime.log" 2>&1 || { cat "$work/mime.log"; fail "update-mime-database"; }
    update-desktop-database "$prefix/share/applications"
    desktop_env() {
        env XDG_DATA_DIRS="$work/data:$prefix/share" XDG_DATA_HOME="$work/home" XDG_CONFIG_HOME="$work/home" \
            XDG_CONFIG_DIRS="$work/home" PATH="$prefix/bin:$PATH" "$@"
    }
    while read -r name type server; do
        echo 1 >"$work/files/$name"
        found=$(desktop_env gio info -a standard::content-type "$work/files/$name" | sed -n 's/.*content-type: //p')
        [ "$found" = "$type" ] || fail "$name has the type $found, not $type"
        case ";$mimetypes" in *";$type;"*) offered=yes ;; *) offered=no ;; esac
        [ "$offered" = "$server" ] || fail "offering the editor for $name ($type): $offered"
        case "$(desktop_env gio mime "$type" | head -n 1)" in *"$id.desktop"*) default=yes ;; *) default=no ;; esac
        [ "$default" = "$server" ] || fail "the editor as the default program of $name ($type): $default"
    done <<EOF
NPCGener.txt text/x-toolsulv-spawn-list yes
itemlist.csv text/x-toolsulv-item-list yes
itemlist.csv[1799102976] text/x-toolsulv-item-list yes
ItemEffect.h text/x-toolsulv-item-effects yes
ITEMLIST.CSV text/x-toolsulv-item-list yes
itemlist.csv[velho] text/plain no
npcgener.txt text/plain no
itemeffect.h text/x-chdr no
notas.txt text/plain no
tabela.csv text/csv no
outro.h text/x-chdr no
EOF
    [ -n "$desktop_validate" ] && [ -x "$desktop_validate" ] || fail "desktop-file-validate is missing (scripts/deps.sh)"
    [ -n "$appstream" ] && [ -x "$appstream" ] || fail "appstreamcli is missing (scripts/deps.sh)"
    "$desktop_validate" "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
    "$appstream" validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
fi

# The Debian package: the same files under /usr, depending on what they link.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1) || {
    cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb=$(ls "$work"/package/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
dpkg-deb -c "$deb" >"$work/contents"
echo "Package $(basename "$deb"): Depends: $depends"
grep -q ' \./usr/bin/ulv$' "$work/contents" || fail "the package lacks /usr/bin/ulv"
# bash needs the bash-completion package to load the completion.
[ "$(dpkg-deb -f "$deb" Suggests)" = bash-completion ] || fail "the package does not suggest bash-completion"
# Debian's zsh looks for a package's completions in vendor-completions.
for f in share/bash-completion/completions/ulv share/zsh/vendor-completions/_ulv share/fish/vendor_completions.d/ulv.fish; do
    grep -q " \./usr/$f\$" "$work/contents" || fail "the package lacks /usr/$f"
done
if [ "$gui" = ON ]; then
    grep -q " \./usr/share/applications/$id.desktop$" "$work/contents" || fail "the package lacks the desktop entry"
    for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libxxhash0; do
        case "$depends" in *"$library "*) ;; *) fail "the package does not depend on $library" ;; esac
    done
fi
echo "install and package: ok"
