; SPDX-License-Identifier: GPL-3.0-or-later
; The installer of the program for 64-bit Windows, built with NSIS 3
; (makensis) by scripts/build-windows.sh, which passes:
;
;   /DVERSION=2.0               the program's version
;   /DSTAGE=<folder>            the program's files as they are installed
;   /DFILES=<files.nsh>         the File and Delete lines of those files
;   /DICON=<programator.ico>    the program's icon
;   /DOUTFILE=<setup.exe>       the installer to write
;   /DINSTALLED_KIB=<size>      the size of the installed files, in KiB
;
; It installs for all users of the computer, into Program Files\Programator,
; and so asks for administrator rights. The Start-menu entry is made for the
; user who installs, and starts the program in that user's Documents folder,
; where the program then keeps its data file dane.dat. Windows' list of
; installed programs gets the entry Programator, whose uninstaller removes
; the program's files, the Start-menu entry and that list entry, and leaves
; dane.dat where it is. /S installs (and uninstalls) silently.
Unicode true
Target amd64-unicode
ManifestSupportedOS Win10
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!ifndef VERSION | STAGE | FILES | ICON | OUTFILE | INSTALLED_KIB
    !error "VERSION, STAGE, FILES, ICON, OUTFILE and INSTALLED_KIB must be defined (scripts/build-windows.sh does)"
!endif

!define PRODUCT "Programator elektronicznej książki telefonicznej"
!define PUBLISHER "Programator developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Programator"
!define SHORTCUT_NAME "Programator elektronicznej książki telefonicznej.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Programator"
BrandingText "${PUBLISHER}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "FileDescription" "Instalator programu ${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

!include "MUI2.nsh"
!include "x64.nsh"
!include "LogicLib.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\programator.exe"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Polish"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "Ten program wymaga 64-bitowego systemu Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

; The Start-menu entry that the installer made.
Var ShortcutPath

; From the finish page: the program starts through its Start-menu entry, so
; in the same folder and with the same dane.dat, and by Explorer, so with the
; user's own rights rather than the installer's.
Function StartProgram
    Exec '"$WINDIR\explorer.exe" "$ShortcutPath"'
FunctionEnd

Section "Programator" SectionProgram
    SectionIn RO
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The Start-menu entry of the installing user, started in that user's
    ; Documents folder. Its path is kept in the uninstall entry, so that the
    ; uninstaller removes this very file.
    SetShellVarContext current
    SetOutPath "$DOCUMENTS"
    CreateShortCut "$SMPROGRAMS\${SHORTCUT_NAME}" "$INSTDIR\programator.exe" "" \
        "$INSTDIR\programator.exe" 0 SW_SHOWNORMAL "" "${PRODUCT}"
    StrCpy $ShortcutPath "$SMPROGRAMS\${SHORTCUT_NAME}"
    SetShellVarContext all
    SetOutPath "$INSTDIR"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\programator.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "StartMenuEntry" "$ShortcutPath"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    !searchparse "${VERSION}" "" VERSION_MAJOR "." VERSION_MINOR
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VersionMajor" ${VERSION_MAJOR}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VersionMinor" ${VERSION_MINOR}
    ; The size of the installed files, in KiB, for the list of programs.
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${INSTALLED_KIB}
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "StartMenuEntry"
    ${If} $0 != ""
        Delete "$0"
    ${EndIf}
    ; The installing user's entry, should the uninstall entry have lost it.
    SetShellVarContext current
    Delete "$SMPROGRAMS\${SHORTCUT_NAME}"
    SetShellVarContext all

    !define UNINSTALL
    !include "${FILES}"
    !undef UNINSTALL
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
