#!/usr/bin/env bash
# Cross-builds the Windows programs in build-windows/, packs them (a zip and an
# NSIS installer) and runs the Windows tests under wine. See docs/windows.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  cat <<'TEXT'
Uso: scripts/windows.sh [--qt PASTA | --kit ARQUIVO] [--ui] [--package] [--test] [--selftest] [--screenshot ARQUIVO]
Compila tools-ulv.exe e ulv.exe para o Windows de 64 bits em build-windows/,
com o mingw-w64 do Debian e um Qt 6 para mingw. Instala o que falta
(mingw-w64, wine, nsis e o que o resto pede) com scripts/deps.sh.
  --qt PASTA    usa o Qt 6 para mingw em PASTA (a que tem bin/, lib/ e plugins/,
                como o qt6-base do MSYS2); sem ela, desempacota o kit de
                ../shared/windows/ (ao lado do repositório) em build-windows/qt/
  --kit ARQUIVO usa o kit ARQUIVO (qt6*-mingw-w64-kit.tar.xz) no lugar do de
                ../shared/windows/; as fontes do Qt ficam ao lado dele
  --ui          compila só a interface do editor (ui/ e app/)
  --package     monta a pasta do programa, o zip e o instalador em
                build-windows/package/
  --test        roda sob o wine64, num wineserver e num Xvfb que o script
                inicia e encerra: a ida e volta do ulv.exe numa pasta gerada,
                o tools-ulv.exe aberto nela (uma foto da tela) e os testes do
                Windows com o ctest
  --selftest    prova o pacote e o executor de testes sem o editor: compila um
                programa pequeno do Qt no lugar de tools-ulv.exe e um teste do
                GoogleTest, monta o zip e o instalador com eles, abre o
                programa do zip sob o wine no Xvfb (tira uma foto da tela) e
                roda o teste sob o wine
  --screenshot ARQUIVO  onde o --test ou o --selftest guarda a foto da tela
                (padrão: build-windows/tela.png, build-windows/selftest/tela.png)
O Xvfb usa o primeiro display livre de ULV_DISPLAYS (padrão 90-199).
Cada passo sob o wine tem um limite de tempo: ULV_WINE_STEP segundos por
chamada (padrão 300) e ULV_WINE_TESTS para o ctest inteiro (padrão 1800).
TEXT
}

die() { echo "windows.sh: $*" >&2; exit 1; }

qt="" kit="" ui=0 package=0 test=0 selftest=0 screenshot=""
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --qt) [ $# -ge 2 ] || { echo "windows.sh: --qt pede uma PASTA" >&2; usage >&2; exit 2; }
          qt=$(cd "$2" && pwd) || die "a pasta $2 não existe"; shift ;;
    --kit) [ $# -ge 2 ] || { echo "windows.sh: --kit pede um ARQUIVO" >&2; usage >&2; exit 2; }
           [ -f "$2" ] || die "o kit $2 não existe"
           kit=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); shift ;;
    --ui) ui=1 ;;
    --package) package=1 ;;
    --test) test=1 ;;
    --selftest) selftest=1 ;;
    --screenshot) [ $# -ge 2 ] || { echo "windows.sh: --screenshot pede um ARQUIVO" >&2; usage >&2; exit 2; }
                  screenshot=$2; shift ;;
    *) echo "windows.sh: opção desconhecida: $1" >&2; usage >&2; exit 2 ;;
  esac
  shift
done

if [ "$ui" -eq 1 ] && [ $((package + test + selftest)) -gt 0 ]; then
  echo "windows.sh: --ui não se combina com --package, --test nem --selftest" >&2
  exit 2
fi

out="$root/build-windows"
mingw=x86_64-w64-mingw32
toolchain="$root/cmake/mingw-w64.cmake"
shared="$root/../shared/windows"
version=$(sed -n 's/^project(ToolsUlv VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

# What only the Windows build uses, on top of the Linux build's packages: the
# compilers, wine and Xvfb for the tests, the installer's compiler, zip, the
# icon's drawing (rsvg-convert, convert), the screenshot (import), the
# GoogleTest source and the host Qt tools (moc, uic, rcc).
"$root/scripts/deps.sh" g++-mingw-w64-x86-64-posix wine64 wine nsis zip unzip xz-utils librsvg2-bin imagemagick \
  googletest qt6-base-dev-tools

# Qt for mingw: the one given, else the kit unpacked once into build-windows/qt/
# (the shared folder may be read-only).
mkdir -p "$out"
if [ -z "$qt" ]; then
  if [ -z "$kit" ]; then
    for file in "$shared"/qt6*-mingw-w64-kit.tar.xz; do
      [ -f "$file" ] && { kit=$file; break; }
    done
  fi
  [ -n "$kit" ] || die "nem --qt nem o kit do Qt em ../shared/windows/ (qt6*-mingw-w64-kit.tar.xz)"
  stamp="$out/qt/kit.stamp"
  mark="$(basename "$kit") $(stat -c '%s %Y' "$kit")"
  if [ "$(cat "$stamp" 2>/dev/null)" != "$mark" ]; then
    echo "windows.sh: desempacotando $(basename "$kit")"
    rm -rf "$out/qt"
    mkdir -p "$out/qt"
    tar xJf "$kit" -C "$out/qt"
    echo "$mark" > "$stamp"
  fi
  qt="$out/qt/qt6-mingw"
  qt_sources=$(dirname "$kit")
else
  qt_sources=""
fi
[ -f "$qt/lib/cmake/Qt6/Qt6Config.cmake" ] || die "$qt não é um Qt 6 (falta lib/cmake/Qt6/Qt6Config.cmake)"

# GoogleTest, cross-built once from Debian's source with the same toolchain.
gtest="$out/googletest"
if [ ! -f "$gtest/prefix/lib/libgtest.a" ]; then
  echo "windows.sh: compilando o GoogleTest para o Windows"
  cmake -S /usr/src/googletest -B "$gtest/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest/prefix" >/dev/null
  cmake --build "$gtest/build" -j2 >/dev/null
  cmake --install "$gtest/build" >/dev/null
fi

configure() { # SOURCE BUILD [cmake-option ...]
  local source=$1 build=$2
  shift 2
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$qt;$gtest/prefix" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake "$@" >/dev/null
}

if [ "$selftest" -eq 1 ]; then
  build="$out/selftest"
  configure "$root/dist/windows/selftest" "$build"
  cmake --build "$build" -j2
  package=1 test=1
else
  build="$out/project"
  configure "$root" "$build" -DULV_BENCH=OFF
  if [ "$ui" -eq 1 ]; then
    cmake --build "$build" -j2 --target ulv_gui_objects
  elif ! cmake --build "$build" -j2; then
    die "a compilação para o Windows falhou (acima)"
  fi
fi

# Runtime DLL folders, for running the built programs under wine outside the
# package (the tests).
gcc_dlls=$(dirname "$($mingw-g++-posix -print-file-name=libstdc++-6.dll)")
winepath_dirs="Z:$qt/bin;Z:$gcc_dlls;Z:/usr/$mingw/lib"

# Starts Xvfb on the first free display of ULV_DISPLAYS and one persistent
# wineserver in a prefix of our own; stop_wine ends both by their PIDs.
# Every wine step is bounded in time (ULV_WINE_STEP seconds, ctest as a
# whole ULV_WINE_TESTS), so that nothing under wine can hang the script.
xvfb_pid="" wineserver_pid=""
run_wine() { timeout -k 10 "${ULV_WINE_STEP:-300}" /usr/lib/wine/wine64 "$@"; }
start_wine() {
  local range=${ULV_DISPLAYS:-90-199} n
  for n in $(seq "${range%-*}" "${range#*-}"); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
    if kill -0 "$xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$n"
      break
    fi
    xvfb_pid=""
  done
  [ -n "$xvfb_pid" ] || die "nenhum display livre em $range para o Xvfb"
  export WINEPREFIX="$out/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # Started outside ctest: wine's service processes would keep ctest's
  # output pipe open, and every test would pay the wineserver's start.
  wineserver -f -p >/dev/null 2>&1 &
  wineserver_pid=$!
  run_wine wineboot -i >/dev/null 2>&1 || die "o wine não iniciou (wineboot)"
  # Wine hands no QT_ variable of the Linux environment to Windows programs
  # (nor ctest's per-test ones): the tests' offscreen platform is set in the
  # prefix's own environment instead. A program that is to show a window
  # under Xvfb asks for "-platform windows".
  run_wine reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1 \
    || die "não foi possível pôr QT_QPA_PLATFORM no ambiente do wine"
  # The offscreen platform of a Windows Qt has no font but those of
  # QT_QPA_FONTDIR (it asks no fontconfig, nor Windows): without one every
  # text is drawn in a stand-in font of other sizes, and the windows, lists
  # and tips come out of other widths than the tests know. The Linux tests
  # draw in DejaVu Sans; so do these.
  local fonts=/usr/share/fonts/truetype/dejavu
  [ -f "$fonts/DejaVuSans.ttf" ] || die "falta $fonts/DejaVuSans.ttf (fonts-dejavu-core) para a plataforma offscreen"
  run_wine reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /d "Z:${fonts//\//\\}" /f >/dev/null 2>&1 \
    || die "não foi possível pôr QT_QPA_FONTDIR no ambiente do wine"
}
stop_wine() {
  if [ -n "$wineserver_pid" ]; then
    timeout -k 5 30 wineserver -k >/dev/null 2>&1 || true
    kill "$wineserver_pid" 2>/dev/null || true
    wait "$wineserver_pid" 2>/dev/null || true
    wineserver_pid=""
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}
trap stop_wine EXIT

# The package: the installed programs, filled by deploy.sh, zipped, and the
# installer built from the same folder.
if [ "$package" -eq 1 ]; then
  suffix=""
  [ "$selftest" -eq 1 ] && suffix="-teste"
  name="tools-ulv-$version-windows-x64$suffix"
  pkg="$out/package"
  stage="$pkg/$name"
  rm -rf "$stage" "$pkg/$name.zip" "$pkg/$name-instalador.exe"
  mkdir -p "$pkg"
  cmake --install "$build" --prefix "$stage" >/dev/null
  [ -f "$stage/tools-ulv.exe" ] || die "a instalação não deixou tools-ulv.exe em $stage"
  "$root/dist/windows/deploy.sh" "$stage" "$qt" "$root" "$qt_sources"
  (cd "$pkg" && zip -q -r -9 "$name.zip" "$name")
  # The installer's list of files, folders last and deepest first on removal.
  files="$pkg/$name-files.nsh"
  {
    echo '!ifdef INSTALL'
    (cd "$stage" && find . -type d | sort) | while read -r dir; do
      dir=${dir#./}; dir=${dir#.}
      echo "SetOutPath \"\$INSTDIR${dir:+\\${dir//\//\\}}\""
      find "$stage/$dir" -maxdepth 1 -type f | sort | while read -r file; do echo "File \"$file\""; done
    done
    echo "SetOutPath \"\$INSTDIR\""
    echo '!endif'
    echo '!ifdef UNINSTALL'
    (cd "$stage" && find . -type f | sort) | while read -r file; do
      file=${file#./}; echo "Delete \"\$INSTDIR\\${file//\//\\}\""
    done
    (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r dir; do
      dir=${dir#./}; echo "RMDir \"\$INSTDIR\\${dir//\//\\}\""
    done
    echo '!endif'
  } > "$files"
  makensis -V2 -DSTAGE="$stage" -DVERSION="$version" -DCOPYRIGHT="$(grep -m 1 '^Copyright' "$root/LICENSE")" -DOUTFILE="$pkg/$name-instalador.exe" -DFILES="$files" \
    "$root/dist/windows/tools-ulv.nsi"
  echo "windows.sh: $pkg/$name.zip"
  echo "windows.sh: $pkg/$name-instalador.exe"
fi

if [ "$test" -eq 1 ]; then
  start_wine
  if [ "$selftest" -eq 1 ]; then
    # The stand-in from the unpacked zip, as a user would start it: it says
    # what the package gave it, then shows its window for the screenshot.
    run="$out/selftest/zip"
    rm -rf "$run"
    mkdir -p "$run"
    (cd "$run" && unzip -q "$pkg/$name.zip")
    exe="$run/$name/tools-ulv.exe"
    echo "windows.sh: tools-ulv.exe do zip, sob o wine:"
    run_wine "$exe" --check -platform windows || die "o programa do zip não achou o que precisa (acima)"
    timeout -k 10 "${ULV_WINE_STEP:-300}" /usr/lib/wine/wine64 "$exe" -platform windows >/dev/null 2>&1 &
    shown=$!
    sleep 4
    screenshot=${screenshot:-$out/selftest/tela.png}
    timeout -k 5 60 import -window root "$screenshot"
    echo "windows.sh: foto da tela em $screenshot"
    kill "$shown" 2>/dev/null || true
    wait "$shown" 2>/dev/null || true
    # The installer, silent: the files, the Start menu entry and the
    # uninstaller's registry key are there, the installed program finds what
    # it needs, and the uninstaller (run in place, so that it waits) takes
    # them all away again but itself.
    echo "windows.sh: o instalador, sob o wine:"
    target='C:\Tools-Ulv-teste'
    drive="$WINEPREFIX/drive_c/Tools-Ulv-teste"
    menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tools-Ulv.lnk"
    key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tools-Ulv'
    rm -rf "$drive"
    run_wine "$pkg/$name-instalador.exe" /S "/D=$target"
    diff <(cd "$stage" && find . | sort) <(cd "$drive" && find . ! -name desinstalar.exe | sort) \
      || die "o instalador não pôs os arquivos do pacote (acima, a diferença)"
    [ -f "$menu" ] || die "o instalador não criou a entrada do menu Iniciar"
    run_wine reg query "$key" >/dev/null 2>&1 || die "o instalador não registrou o desinstalador"
    run_wine "$drive/tools-ulv.exe" --check -platform windows >/dev/null || die "o programa instalado não achou o que precisa"
    run_wine "$drive/desinstalar.exe" /S "_?=$target"
    [ "$(cd "$drive" && find . -mindepth 1)" = "./desinstalar.exe" ] || die "o desinstalador deixou arquivos em $target"
    [ ! -e "$menu" ] || die "o desinstalador deixou a entrada do menu Iniciar"
    ! run_wine reg query "$key" >/dev/null 2>&1 || die "o desinstalador deixou a chave no registro"
    rm -rf "$drive"
    echo "windows.sh: instalou, abriu e desinstalou"
  fi
  export WINEPATH="$winepath_dirs"
  if [ "$selftest" -eq 0 ]; then
    # ulv.exe on a folder it made: every check passes, the table applied to
    # the folder changes nothing, and a creature shown and packed again is
    # the file it was, byte for byte.
    ulv="$build/cli/ulv.exe"
    trip="$out/ida-e-volta"
    rm -rf "$trip"
    mkdir -p "$trip"
    echo "windows.sh: ida e volta do ulv.exe em $trip"
    (
      cd "$trip"
      run_wine "$ulv" gen pasta --creatures 40 --spawns 30 --items 20 --seed 7 >/dev/null
      run_wine "$ulv" check pasta
      run_wine "$ulv" creatures table pasta -o tabela.csv
      run_wine "$ulv" creatures apply tabela.csv pasta --dry-run | tee aplicar.txt
      grep -q '^0 arquivos alterados, 0 criados' aplicar.txt
      for file in pasta/npc/*; do
        run_wine "$ulv" creature show "$file" --json > criatura.json
        run_wine "$ulv" creature pack criatura.json de-novo.bin
        cmp "$file" de-novo.bin
      done
    ) || die "a ida e volta do ulv.exe falhou (acima)"
    echo "windows.sh: ulv.exe: gen, check, creatures table, apply --dry-run sem mudanças, creature show/pack iguais byte a byte"
    # The editor on that folder, for the screenshot.
    timeout -k 10 "${ULV_WINE_STEP:-300}" /usr/lib/wine/wine64 "$build/app/tools-ulv.exe" -platform windows \
      "Z:$trip/pasta" >/dev/null 2>&1 &
    shown=$!
    sleep 6
    screenshot=${screenshot:-$out/tela.png}
    timeout -k 5 60 import -window root "$screenshot"
    echo "windows.sh: foto da tela do tools-ulv.exe em $screenshot"
    run_wine taskkill /f /im tools-ulv.exe >/dev/null 2>&1 || true
    kill "$shown" 2>/dev/null || true
    wait "$shown" 2>/dev/null || true
  fi
  cd "$build"
  if ! timeout -k 30 "${ULV_WINE_TESTS:-1800}" ctest --output-on-failure -j2 --timeout 600; then
    # A QtTest program under wine prints nothing on a pipe or a file given as
    # its standard output: each GUI program that failed is run once more,
    # writing its report to a file of its own, which is shown here.
    if [ "$selftest" -eq 0 ] && [ -f Testing/Temporary/LastTestsFailed.log ]; then
      sed -n 's/^[0-9]*:gui\.//p' Testing/Temporary/LastTestsFailed.log | while read -r name; do
        report="$build/tests/gui/$name.txt"
        rm -f "$report"
        echo "windows.sh: gui.$name outra vez, com o relatório:"
        run_wine "$build/tests/gui/gui_$name.exe" -nocrashhandler -o "Z:$report,txt" >/dev/null 2>&1 || true
        cat "$report" 2>/dev/null || echo "(sem relatório)"
      done
    fi
    die "testes do Windows falharam sob o wine (acima)"
  fi
fi
