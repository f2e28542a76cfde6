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
; It installs for all users of the computer, into Program Files\Programator
; (programator.exe, and the console program programator-cli.exe beside it),
; and so asks for administrator rights. The Start-menu entry is made in the
; Start menu of all users and starts the program in the Documents folder of
; whoever starts it (its working folder is %USERPROFILE%\Documents, which the
; shell expands for each user), where the program then keeps its data file
; dane.dat. Windows' list of installed programs gets the entry Programator,
; whose uninstaller removes the program's files, the Start-menu entry and
; that list entry, and leaves dane.dat where it is. /S installs (and
; uninstalls) silently. Neither runs while the program does: the program
; holds the mutex RUNNING_MUTEX below as long as it runs.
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
; The program's working folder from the Start menu: each user's own
; Documents folder, expanded by the shell when the entry is started.
!define SHORTCUT_WORKING_FOLDER "%USERPROFILE%\Documents"
; Held by every running instance of the program
; (app/platform/running_instance_mark.cpp),
; for every session of the computer.
!define RUNNING_MUTEX "Global\programator-running"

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
!define MUI_FINISHPAGE_RUN_TEXT "Uruchom program"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
; The Polish title of the finish page takes three lines.
!define MUI_FINISHPAGE_TITLE_3LINES

; The program's licence, the GPL, on a page of its own. It asks nothing of
; those who only use the program, so the page only shows it.
!define MUI_LICENSEPAGE_TEXT_TOP "Program jest wolnym oprogramowaniem na licencji GNU GPL w wersji 3 lub późniejszej:"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Licencja nie ogranicza używania programu. Licencje dołączonych bibliotek są w folderze licenses programu."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Polish"

; Waits until no copy of the program runs, so that no file in use is half
; replaced or left behind: asks the user to close it and try again, or gives
; up (a silent run gives up at once, with exit code 2).
!macro WAIT_FOR_PROGRAM_CLOSED UN
Function ${UN}WaitForProgramClosed
    ${Do}
        ; The mutex is there while a copy runs. One that another user's copy
        ; made may not be opened at all here (error 5): it is there all the
        ; same. Only "not found" (error 2) means that no copy runs.
        System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p.r0 ?e'
        Pop $1
        ${If} $0 != 0
            System::Call 'kernel32::CloseHandle(p r0)'
        ${ElseIf} $1 = 2
            ${Break}
        ${EndIf}
        MessageBox MB_ICONEXCLAMATION|MB_RETRYCANCEL \
            "Program ${PRODUCT} jest uruchomiony. Zamknij go (wszystkie jego okna) i wybierz Ponów." \
            /SD IDCANCEL IDRETRY retry
        SetErrorLevel 2
        Quit
        retry:
    ${Loop}
FunctionEnd
!macroend
!insertmacro WAIT_FOR_PROGRAM_CLOSED ""
!insertmacro WAIT_FOR_PROGRAM_CLOSED "un."

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "Ten program wymaga 64-bitowego systemu Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    Call WaitForProgramClosed
FunctionEnd

Function un.onInit
    SetRegView 64
    Call un.WaitForProgramClosed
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
    ; Checked again: a copy may have been started while the pages were up.
    Call WaitForProgramClosed
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; An earlier version made the entry in the installing user's own Start
    ; menu; it goes, so that a new install over it leaves one entry.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "StartMenuEntry"
    ${If} $0 != ""
        Delete "$0"
    ${EndIf}
    SetShellVarContext current
    Delete "$SMPROGRAMS\${SHORTCUT_NAME}"
    SetShellVarContext all

    ; The Start-menu entry of all users. CreateShortCut takes the working
    ; folder from $OUTDIR; it is set without SetOutPath, which would make a
    ; folder of that literal name.
    StrCpy $OUTDIR "${SHORTCUT_WORKING_FOLDER}"
    CreateShortCut "$SMPROGRAMS\${SHORTCUT_NAME}" "$INSTDIR\programator.exe" "" \
        "$INSTDIR\programator.exe" 0 SW_SHOWNORMAL "" "${PRODUCT}"
    StrCpy $ShortcutPath "$SMPROGRAMS\${SHORTCUT_NAME}"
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
    ; The entry of all users, should the uninstall entry have lost it, and
    ; the installing user's own, made by an earlier version.
    Delete "$SMPROGRAMS\${SHORTCUT_NAME}"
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
