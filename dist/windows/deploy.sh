#!/usr/bin/env bash
# Fills a folder holding the installed Windows programs (and their icon) with
# what they need to run on a Windows without Qt: the DLLs they load (Qt's and
# mingw's runtime, found by following each file's imports), Qt's plugins for
# the window system, the style, SVG icons and images, Qt's Portuguese texts, a
# qt.conf that points Qt at them, and the licence texts with where Qt's
# source is.
#   deploy.sh PASTA QT_DIR RAIZ_DO_REPOSITÓRIO [PASTA_DAS_FONTES_DO_QT]
set -euo pipefail

usage() {
  cat <<'TEXT'
Uso: dist/windows/deploy.sh PASTA QT [REPOSITÓRIO] [FONTES_DO_QT]
Completa PASTA, que já tem os programas .exe, com as DLLs que eles carregam
(do Qt em QT e do mingw-w64), os plugins do Qt (janelas, estilo, ícones e
imagens SVG), as traduções do Qt para o português, o qt.conf e os textos
das licenças. FONTES_DO_QT é a pasta com os pacotes de fonte do Qt
usados (qt6-base_*.orig.tar.xz, qtsvg-everywhere-src-*.tar.xz): as licenças
do Qt saem deles; sem ela, saem das licenças comuns do Debian.
TEXT
}

case "${1:-}" in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -lt 2 ] || [ $# -gt 4 ]; then
  usage >&2
  exit 2
fi
stage=$1 qt=$2
root=${3:-$(cd "$(dirname "$0")/../.." && pwd)}
sources=${4:-}
mingw=x86_64-w64-mingw32
[ -d "$stage" ] || { echo "deploy.sh: a pasta $stage não existe" >&2; exit 1; }
[ -d "$qt/plugins" ] || { echo "deploy.sh: $qt não parece um Qt 6 para mingw (falta plugins/)" >&2; exit 1; }

# The plugins the editor uses; each one's own DLLs follow below.
for plugin in platforms/qwindows styles/qwindowsvistastyle iconengines/qsvgicon imageformats/qsvg; do
  [ -f "$qt/plugins/$plugin.dll" ] || { echo "deploy.sh: falta o plugin $plugin.dll em $qt/plugins" >&2; exit 1; }
  mkdir -p "$stage/plugins/$(dirname "$plugin")"
  cp "$qt/plugins/$plugin.dll" "$stage/plugins/$plugin.dll"
done

# Where a DLL named in an import table is looked for: Qt's bin/, then the
# compiler's runtime (libstdc++, libgcc_s_seh, libssp) and mingw's
# (libwinpthread). A name found in none is Windows' own.
runtime_dirs=("$qt/bin" "$(dirname "$($mingw-g++-posix -print-file-name=libstdc++-6.dll)")" "/usr/$mingw/lib")
find_dll() {
  local dir
  for dir in "${runtime_dirs[@]}"; do
    [ -f "$dir/$1" ] && { echo "$dir/$1"; return 0; }
  done
  return 1
}
imports() {
  $mingw-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'
}
# Follows the imports until every DLL that is not Windows' own is there.
while :; do
  added=0
  while IFS= read -r -d '' file; do
    while IFS= read -r dll; do
      [ -f "$stage/$dll" ] && continue
      if path=$(find_dll "$dll"); then
        cp "$path" "$stage/$dll"
        added=1
      fi
    done < <(imports "$file")
  done < <(find "$stage" \( -iname '*.exe' -o -iname '*.dll' \) -print0)
  [ "$added" -eq 1 ] || break
done

# Qt's texts in Brazilian Portuguese: the Qt given, else Debian's
# qt6-translations-l10n (the .qm files are the same on every system).
mkdir -p "$stage/translations"
qm=""
for dir in "$qt/translations" /usr/share/qt6/translations; do
  [ -f "$dir/qtbase_pt_BR.qm" ] && { qm="$dir/qtbase_pt_BR.qm"; break; }
done
[ -n "$qm" ] || { echo "deploy.sh: falta qtbase_pt_BR.qm (pacote qt6-translations-l10n)" >&2; exit 1; }
cp "$qm" "$stage/translations/"

# Qt finds its plugins and translations beside the programs.
printf '[Paths]\r\nPrefix=.\r\nPlugins=plugins\r\nTranslations=translations\r\n' > "$stage/qt.conf"

# A scratch folder for the licence texts taken from Qt's source.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The licences: the project's, Qt's (LGPL 3 and the GPL 3 it builds on) with
# where Qt's source is, and the mingw-w64 runtime's.
licences="$stage/licencas"
mkdir -p "$licences"
cp "$root/LICENSE" "$licences/Tools-Ulv.txt"
qt_version=$(cat "$qt"/lib/cmake/Qt6/Qt6ConfigVersion*.cmake | sed -n 's/^set(PACKAGE_VERSION "\([0-9.]*\)")$/\1/p' | head -n 1)
qt_version=${qt_version:-6}
base_source=""
for file in "$sources"/qt6-base_*.orig.tar.xz "$sources"/qtbase-everywhere-src-*.tar.xz; do
  [ -n "$sources" ] && [ -f "$file" ] && { base_source=$file; break; }
done
if [ -n "$sources" ] && [ -n "$base_source" ]; then
  tar xJf "$base_source" -C "$scratch" --wildcards '*/LICENSES/LGPL-3.0-only.txt' '*/LICENSES/GPL-3.0-only.txt'
  cp "$scratch"/*/LICENSES/LGPL-3.0-only.txt "$licences/Qt-LGPL-3.0.txt"
  cp "$scratch"/*/LICENSES/GPL-3.0-only.txt "$licences/Qt-GPL-3.0.txt"
  source_files=""
  for file in "$sources"/qt6-base_*.orig.tar.xz "$sources"/qtbase-everywhere-src-*.tar.xz \
              "$sources"/qtsvg-everywhere-src-*.tar.xz "$sources"/build-kit.sh; do
    [ -f "$file" ] && source_files+="  $(basename "$file")"$'\n'
  done
  source_files+="  (build-kit.sh diz como o Qt foi compilado a partir delas)"
else
  cp /usr/share/common-licenses/LGPL-3 "$licences/Qt-LGPL-3.0.txt"
  cp /usr/share/common-licenses/GPL-3 "$licences/Qt-GPL-3.0.txt"
  source_files="  o código-fonte do Qt $qt_version (qtbase e qtsvg) publicado pelo projeto Qt"
fi
cat > "$licences/Fonte-do-Qt.txt" <<TEXT
Tools-Ulv para Windows usa as bibliotecas do Qt $qt_version (Qt6Core, Qt6Gui,
Qt6Widgets, Qt6Svg e os plugins em plugins/), sob a GNU Lesser General Public
License versão 3 (Qt-LGPL-3.0.txt, que se apoia na Qt-GPL-3.0.txt). Elas são
DLLs separadas: você pode trocá-las por outra compilação do Qt $qt_version.

O código-fonte exato dessas bibliotecas é distribuído junto com o código-fonte
do Tools-Ulv, e quem lhe deu este pacote deve entregá-lo a pedido:
$source_files

As DLLs libstdc++-6, libgcc_s_seh-1 e libssp-0 (quando presente) são do GCC (GPL 3 com a
exceção de biblioteca de execução do GCC), libwinpthread-1 é do mingw-w64
(licença MIT): veja mingw-w64-gcc.txt e mingw-w64.txt.
TEXT
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$licences/mingw-w64-gcc.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$licences/mingw-w64.txt"
