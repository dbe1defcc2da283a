; The Windows installer of Tools-Ulv, built by scripts/windows.sh --package:
;   makensis -DSTAGE=PASTA -DVERSION=0.1 -DCOPYRIGHT="..." -DOUTFILE=instalador.exe -DFILES=lista.nsh tools-ulv.nsi
; STAGE is the folder dist/windows/deploy.sh filled (the programs, the DLLs,
; Qt's plugins and translations, the icon, the licences); FILES is the list of
; its files that scripts/windows.sh writes, installed and removed one by one,
; so that the uninstaller removes only what was installed.
; A 64-bit installer, as the programs are: it runs under wine64 too.
Unicode true
Target amd64-unicode
!include MUI2.nsh

!ifndef STAGE | VERSION | COPYRIGHT | OUTFILE | FILES
  !error "faltam -DSTAGE, -DVERSION, -DCOPYRIGHT, -DOUTFILE e -DFILES"
!endif

!define APP "Tools-Ulv"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tools-Ulv"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
Icon "${STAGE}/tools-ulv.ico"
UninstallIcon "${STAGE}/tools-ulv.ico"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${APP}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Instalador do ${APP}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${COPYRIGHT}"

!define MUI_ICON "${STAGE}/tools-ulv.ico"
!define MUI_UNICON "${STAGE}/tools-ulv.ico"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/licencas/Tools-Ulv.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Section "Tools-Ulv"
  SetOutPath "$INSTDIR"
  !define INSTALL
  !include "${FILES}"
  !undef INSTALL
  WriteUninstaller "$INSTDIR\desinstalar.exe"
  SetShellVarContext all
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\tools-ulv.exe" "" "$INSTDIR\tools-ulv.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tools-ulv.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${APP}.lnk"
  !define UNINSTALL
  !include "${FILES}"
  !undef UNINSTALL
  Delete "$INSTDIR\desinstalar.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
