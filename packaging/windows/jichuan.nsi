; The Windows installer: the files of one folder under Program Files, a
; Start-menu entry for the window, an entry under Apps & features, and an
; uninstaller that takes it all away. Installing over an earlier version
; first runs that version's own uninstaller, so nothing it shipped stays behind.
;   makensis -INPUTCHARSET UTF8 -DVERSION=<x.y.z> -DPUBLISHER=<publisher>
;            -DSTAGE=<folder with the files> -DFILES=<file list> -DOUTFILE=<installer>
;            jichuan.nsi
; The publisher is the build's one (JICHUAN_PUBLISHER in CMakeLists.txt), the
; same the programs' version resource names.
; The file list defines the macros INSTALL_FILES (a File line for each file of
; STAGE) and DELETE_FILES (a Delete line for each, under $INSTDIR), so the
; uninstaller removes exactly what the installer put there.
; A 64-bit installer, as the programs are (and as Wine without 32-bit support runs).
Target amd64-unicode
SetCompressor /SOLID lzma

!include "FileFunc.nsh"

!ifndef VERSION | PUBLISHER | STAGE | FILES | OUTFILE
  !error "VERSION, PUBLISHER, STAGE, FILES and OUTFILE must all be given with -D"
!endif
!include "${FILES}"

!define PRODUCT "霁川商业情报搜集系统"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Jichuan"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Jichuan"
; An upgrade goes where the installed version is. The installer is a 64-bit
; process, so this reads the 64-bit view of the registry, where the key is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ShowInstDetails show

; The installer's own file properties. Windows wants four numbers there.
!searchparse /noerrors "${VERSION}.0.0.0" "" VERSION_A "." VERSION_B "." VERSION_C "." VERSION_D "."
VIProductVersion "${VERSION_A}.${VERSION_B}.${VERSION_C}.${VERSION_D}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} 安装程序"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) ${PUBLISHER}"

; The pages speak the system's language: Simplified Chinese where Windows
; speaks Chinese, English, the first loaded, everywhere else. NSIS matches the
; user's interface language when it starts.
LoadLanguageFile "${NSISDIR}\Contrib\Language files\English.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\SimpChinese.nlf"
LangString RemovingEarlierVersion ${LANG_ENGLISH} "Uninstalling the earlier version: "
LangString RemovingEarlierVersion ${LANG_SIMPCHINESE} "卸载旧版本："
LangString EarlierVersionStays ${LANG_ENGLISH} \
  "The earlier version in $0 could not be uninstalled; nothing was installed."
LangString EarlierVersionStays ${LANG_SIMPCHINESE} "无法卸载 $0 中的旧版本，安装已停止。"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; Runs the uninstaller of the version the key names, in its own folder and
; waiting for it, then takes that uninstaller and its emptied folder away.
; When that uninstaller fails, stops with exit status 2 before installing
; anything, so the two versions' files never mix.
Function RemoveEarlierVersion
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  StrCmp $0 "" done
  IfFileExists "$0\uninstall.exe" 0 done
  DetailPrint "$(RemovingEarlierVersion)$0"
  ClearErrors
  ; _?= keeps the uninstaller from copying itself away, which is what makes
  ; ExecWait wait for it.
  ExecWait '"$0\uninstall.exe" /S _?=$0' $1
  IfErrors failed
  StrCmp $1 0 0 failed
  Delete "$0\uninstall.exe"
  RMDir "$0"
  Goto done
failed:
  MessageBox MB_ICONSTOP "$(EarlierVersionStays)" /SD IDOK
  SetErrorLevel 2
  Quit
done:
FunctionEnd

Section "Install"
  Call RemoveEarlierVersion
  SetOutPath "$INSTDIR"
  !insertmacro INSTALL_FILES
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\jichuan.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\卸载.lnk" "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\jichuan.exe"
  ; Apps & features shows this size, in KB, instead of guessing one.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\卸载.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  !insertmacro DELETE_FILES
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
