; The Windows installer: Lintuvo.exe, the stand-in voice module, the read-me and the licence in one
; folder, Start-menu shortcuts to the program and the read-me, a desktop shortcut when asked for,
; an entry among the installed programs, and an uninstaller. For the user alone (no administrator
; rights: under %LOCALAPPDATA%\Programs, entries under HKCU) or for everyone on the computer
; (under Program Files, entries under HKLM).
;
; makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0.0 -DSTAGE=folder -DICON=file.ico -DHELPER=dll
;          -DWAITER=exe -DOUTFILE=setup.exe
; STAGE holds Lintuvo.exe, govcapi.dll, README.txt and LICENSE.txt; HELPER is LintuvoSetup.dll;
; WAITER is the Uninstall.exe that runs this script's uninstaller (Uninstall.dat) and waits for it.
;
; Silently: /S installs for everyone when run with administrator rights, else for the user alone;
; /AllUsers or /CurrentUser chooses; /DesktopShortcut adds the desktop shortcut; /D=folder (last)
; sets the folder: a full path, or one the current folder completes (a relative name, or one
; rooted without a drive, "\Lintuvo", on the current folder's drive). /AllUsers without an
; administrator's rights starts the setup again elevated. Exit codes (README.md lists them): 0
; done; 1 cancelled by the user; 2 a refused folder (the input method's, a folder the other kind
; of installation has, a name relative to a drive's own current folder or naming a stream, one
; holding files that are not the setup's); 206 for a folder too long for Windows' path limit;
; 740 for everyone without administrator rights; EXIT_PROGRAM_RUNNING when a running Lintuvo
; does not end; any other, the system's error code for a folder that cannot be written.
; Whatever stops it, it deletes only what it created.

Unicode true
SetCompressor /SOLID lzma
; Runs as it is started: for the user alone nothing ever asks for elevation. For everyone, a
; setup without an administrator's rights starts itself again elevated, which brings up Windows'
; prompt, with the choices made so far (LintuvoSetup.dll's elevation seam).
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include WinMessages.nsh

!define ENTRIES_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${ENTRIES_KEY}\Lintuvo"
; The class of the program's application window: one exists while Lintuvo.exe runs.
!define APPLICATION_CLASS "LintuvoApplication"
; Where the input method keeps its own voice module, which the program loads first.
!define INPUT_METHOD_FOLDER "C:\going32"
!define README_SHORTCUT "Lintuvo README.lnk"
!define ERROR_ELEVATION_REQUIRED 740
!define ERROR_CANCELLED 1223
; Exit codes of Lintuvo's own: Windows has no error code from 241 to 253.
!define EXIT_CANCELLED 1
!define EXIT_REFUSED 2
!define EXIT_PROGRAM_RUNNING 241
!define ERROR_WRITE_FAULT 29
!define ERROR_BAD_PATHNAME 161
!define ERROR_FILENAME_EXCED_RANGE 206
; The longest name the setup puts in the folder (Uninstall.dat and Installed.txt are as long).
!define LONGEST_NAME "Uninstall.exe"
; The record of what the installation wrote, each file's path, size and SHA-256: nothing that is
; not in it, or that changed since, is ever removed or overwritten.
!define RECORD "Installed.txt"
; An internal answer of TakeFolder: the folder, and the Lintuvo folder inside it, hold files that
; are not an installation's.
!define FOLDER_HOLDS_FILES 80

Name "Lintuvo"
OutFile "${OUTFILE}"
BrandingText "Lintuvo ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "Lintuvo"
VIAddVersionKey /LANG=0 "CompanyName" "Vorkasi"
VIAddVersionKey /LANG=0 "FileDescription" "Lintuvo Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) Vorkasi; GPL-3.0-or-later"

Var AllUsers         ; 1: for everyone on the computer; 0: for the user alone
Var IsAdministrator  ; 1 when this process runs elevated
Var Relaunched       ; 1 when started again elevated by a setup that was not
Var FolderGiven      ; 1 when /D= set the folder
Var GivenFolder      ; the folder as /D= gave it, or as chosen on the folder page, made absolute
Var StartFolder      ; the current folder as the setup started, which completes a relative /D=
Var Created          ; what this run created, one bit each: only that goes again after a failure
Var DesktopShortcut
Var Written          ; what this run wrote, for the record, one bit each as in $Created
Var ExistingAncestor ; the nearest folder above the install folder that existed before
Var ForEveryoneButton
Var ForMeButton
Var DesktopBox

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; A Unicode installer shows every language, whatever the system code page.
!define MUI_LANGDLL_ALLLANGUAGES
; Asked before any language is chosen, so in both.
!define MUI_LANGDLL_WINDOWTITLE "Lintuvo"
!define MUI_LANGDLL_INFO "請選擇語言。$\r$\nPlease select a language."
!define MUI_LANGDLL_REGISTRY_ROOT SHCTX
!define MUI_LANGDLL_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "Installer Language"

; Started again elevated, the setup goes on from the options its user has seen.
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenRelaunched
!insertmacro MUI_PAGE_WELCOME
; The GPL asks for no acceptance to use the program: the page informs, its button goes on.
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenRelaunched
!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(LicenceNote)"
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
Page custom OptionsPage OptionsPageLeave
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryPageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(StartProgram)"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one for systems in neither language.
!insertmacro MUI_LANGUAGE "TradChinese"
!insertmacro MUI_LANGUAGE "English"

LangString LicenceNote ${LANG_TRADCHINESE} "Lintuvo 是自由軟體，依 GNU 通用公共授權條款第 3 版或其後任一\
版本（GPL-3.0-or-later）發布。使用本程式不必同意這些條款；散布或修改本程式時請遵守它們。"
LangString LicenceNote ${LANG_ENGLISH} "Lintuvo is free software under the GNU General Public \
License, version 3 or any later version (GPL-3.0-or-later). You need not accept it to use the \
program; it sets the terms for sharing and changing it."
LangString ProgramRunning ${LANG_TRADCHINESE} \
    "Lintuvo 正在執行。按「確定」關閉它並繼續，按「取消」停止。"
LangString ProgramRunning ${LANG_ENGLISH} \
    "Lintuvo is running. Press OK to close it and go on, or Cancel to stop."
LangString ProgramStillRunning ${LANG_TRADCHINESE} \
    "Lintuvo 沒有結束。請關閉它之後按「重試」，或按「取消」停止。"
LangString ProgramStillRunning ${LANG_ENGLISH} \
    "Lintuvo has not ended. Close it, then press Retry, or press Cancel to stop."
LangString InputMethodFolder ${LANG_TRADCHINESE} \
    "$0 是自然輸入法的資料夾（或在其中），不能把 Lintuvo 安裝在那裡。請選擇別的資料夾。"
LangString InputMethodFolder ${LANG_ENGLISH} "$0 is the folder of the 自然輸入法 input method \
(or lies inside it); Lintuvo cannot be installed there. Please choose another folder."
LangString NotAFullPath ${LANG_TRADCHINESE} \
    "「$0」不是可以安裝的資料夾。請寫出完整的路徑，例如 C:\Lintuvo。"
LangString NotAFullPath ${LANG_ENGLISH} "$\"$0$\" is not a folder Lintuvo can be installed in. \
Please give its full path, such as C:\Lintuvo."
LangString FolderTooLong ${LANG_TRADCHINESE} \
    "資料夾的路徑太長，Windows 無法在其中存放檔案：$0。請選擇路徑較短的資料夾。"
LangString FolderTooLong ${LANG_ENGLISH} "The folder's path is too long for Windows to keep files \
in it: $0. Please choose a folder with a shorter path."
LangString HoldsOtherFiles ${LANG_TRADCHINESE} \
    "$0 裡已經有別的檔案，不是 Lintuvo 安裝的。為了不動到這些檔案，不能把 Lintuvo 安裝在那裡。請選擇別的資料夾。"
LangString HoldsOtherFiles ${LANG_ENGLISH} "$0 already holds files that Lintuvo did not put \
there. So as to leave them as they are, Lintuvo cannot be installed there. Please choose another \
folder."
LangString NotThisInstallation ${LANG_TRADCHINESE} \
    "$INSTDIR 不是這個解除安裝程式所屬的 Lintuvo 安裝。沒有移除任何東西。"
LangString NotThisInstallation ${LANG_ENGLISH} "$INSTDIR is not the installation of Lintuvo \
that this uninstaller belongs to. Nothing was removed."
LangString OtherInstallation ${LANG_TRADCHINESE} \
    "$0 已經有另一份 Lintuvo（$1）。請先移除它，或選擇別的資料夾。"
LangString OtherInstallation ${LANG_ENGLISH} "$0 already holds another installation of Lintuvo \
($1). Please remove it first, or choose another folder."
LangString ForEveryoneScope ${LANG_TRADCHINESE} "替所有使用者安裝的"
LangString ForEveryoneScope ${LANG_ENGLISH} "for everyone"
LangString ForMeScope ${LANG_TRADCHINESE} "只替某位使用者安裝的"
LangString ForMeScope ${LANG_ENGLISH} "for one user alone"
LangString CannotWrite ${LANG_TRADCHINESE} \
    "無法寫入資料夾 $INSTDIR（錯誤 $0）。沒有安裝任何東西。請選擇別的資料夾，或改為只替自己安裝。"
LangString CannotWrite ${LANG_ENGLISH} "The folder $INSTDIR cannot be written (error $0). \
Nothing was installed. Please choose another folder, or install for yourself only."
LangString NeedsAdministrator ${LANG_TRADCHINESE} \
    "替這台電腦的所有使用者安裝或移除 Lintuvo 需要系統管理員權限。請用系統管理員帳戶再試一次，或只替自己安裝。"
LangString NeedsAdministrator ${LANG_ENGLISH} "Installing or removing Lintuvo for everyone on \
this computer needs administrator rights. Please try again as an administrator, or install for \
yourself only."
LangString Stopped ${LANG_TRADCHINESE} "已停止。"
LangString Stopped ${LANG_ENGLISH} "Stopped."
LangString ShortcutDescription ${LANG_TRADCHINESE} "用國語學 0 到 100 的數字"
LangString ShortcutDescription ${LANG_ENGLISH} "Learn the numbers 0 to 100 in Mandarin"
LangString ReadmeDescription ${LANG_TRADCHINESE} "Lintuvo 使用說明"
LangString ReadmeDescription ${LANG_ENGLISH} "How to use Lintuvo"
LangString OptionsTitle ${LANG_TRADCHINESE} "安裝選項"
LangString OptionsTitle ${LANG_ENGLISH} "Installation options"
LangString OptionsSubtitle ${LANG_TRADCHINESE} "要替誰安裝 Lintuvo？"
LangString OptionsSubtitle ${LANG_ENGLISH} "Who is Lintuvo for?"
LangString ForMe ${LANG_TRADCHINESE} "只替我安裝（不需要系統管理員權限）"
LangString ForMe ${LANG_ENGLISH} "For me only (no administrator rights needed)"
LangString ForEveryone ${LANG_TRADCHINESE} "替這台電腦的所有使用者安裝"
LangString ForEveryone ${LANG_ENGLISH} "For everyone on this computer"
LangString ForEveryoneNeedsAdministrator ${LANG_TRADCHINESE} \
    "（需要系統管理員權限：Windows 會請您同意）"
LangString ForEveryoneNeedsAdministrator ${LANG_ENGLISH} \
    "(needs administrator rights: Windows will ask for them)"
LangString DesktopShortcutOption ${LANG_TRADCHINESE} "在桌面放一個捷徑"
LangString DesktopShortcutOption ${LANG_ENGLISH} "Put a shortcut on the desktop"
LangString StartProgram ${LANG_TRADCHINESE} "啟動 Lintuvo"
LangString StartProgram ${LANG_ENGLISH} "Start Lintuvo"

; Closes every running Lintuvo.exe after asking, and waits for each to end: its files cannot be
; replaced or removed while it runs. The program keeps nothing between runs, so nothing is lost.
; Aborts the installation or removal when the user says no or a program does not end.
!macro DEFINE_CLOSE_PROGRAM un
Function ${un}CloseProgram
    StrCpy $R0 "ask"
    ${Do}
        FindWindow $0 "${APPLICATION_CLASS}"
        ${If} $0 = 0
            Return
        ${EndIf}
        ${If} $R0 == "ask"
            ${If} ${Cmd} `MessageBox MB_OKCANCEL|MB_ICONINFORMATION "$(ProgramRunning)" \
                    /SD IDOK IDCANCEL`
                DetailPrint "$(Stopped)"
                SetErrorLevel ${EXIT_CANCELLED}
                Abort
            ${EndIf}
            StrCpy $R0 "closing"
        ${EndIf}
        System::Call "user32::GetWindowThreadProcessId(p r0, *i .r1)"
        System::Call "kernel32::OpenProcess(i 0x00100000, i 0, i r1) p .r2"
        SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
        ${If} $2 P<> 0
            System::Call "kernel32::WaitForSingleObject(p r2, i 10000) i .r3"
            System::Call "kernel32::CloseHandle(p r2)"
        ${Else}
            Sleep 1000
        ${EndIf}
        FindWindow $4 "${APPLICATION_CLASS}"
        ${If} $4 = $0
            ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(ProgramStillRunning)" \
                    /SD IDCANCEL IDCANCEL`
                DetailPrint "$(Stopped)"
                SetErrorLevel ${EXIT_PROGRAM_RUNNING}
                Abort
            ${EndIf}
        ${EndIf}
    ${Loop}
FunctionEnd
!macroend
!insertmacro DEFINE_CLOSE_PROGRAM ""
!insertmacro DEFINE_CLOSE_PROGRAM "un."

; The input method's folder, however the path is spelt: LintuvoSetup.dll compares what the file
; system resolves, not the text. Sets $1 to 1 when the folder in $0 is that folder or lies inside
; it. A stand-in there would take the input method's own module's place, and removing it would
; delete the input method's.
!macro DEFINE_CHECK_INPUT_METHOD_FOLDER un
Function ${un}CheckInputMethodFolder
    System::Call `$PLUGINSDIR\LintuvoSetup.dll::IsInsideFolder(w r0, w "${INPUT_METHOD_FOLDER}") \
        i .r1 ?u`
    ; Anything but a plain 0, "error" from a call that failed among it, is not trusted.
    ${If} $1 S!= "0"
        StrCpy $1 1
    ${EndIf}
FunctionEnd
!macroend
!insertmacro DEFINE_CHECK_INPUT_METHOD_FOLDER ""
!insertmacro DEFINE_CHECK_INPUT_METHOD_FOLDER "un."

!macro EXTRACT_HELPER
    InitPluginsDir
    ; The build's own time is no part of the setup.
    SetDateSave off
    File "/oname=$PLUGINSDIR\LintuvoSetup.dll" "${HELPER}"
    SetDateSave on
!macroend

; The folder in $R0, as given, made absolute, once, before anything looks at it, into $INSTDIR:
; its checks then see the one path that everything is written to and deleted from, whatever the
; current folder becomes. NSIS rewrites what $INSTDIR is set to when it breaks its rules (it
; drops a stream's ':', "C:\going32:x" becoming "C:\going32x"): such a folder is refused, not
; changed. $0 is 0, or the error: ERROR_BAD_PATHNAME or ERROR_FILENAME_EXCED_RANGE.
Function MakeFolderAbsolute
    System::Call `$PLUGINSDIR\LintuvoSetup.dll::AbsoluteFolder(w R0, w "$StartFolder", \
        w "${LONGEST_NAME}", w .r1, i ${NSIS_MAX_STRLEN}) i .r0 ?u`
    ${If} $0 S== "0"
        StrCpy $INSTDIR $1
        StrCpy $GivenFolder $1
        ${If} $INSTDIR S== $1
            Return
        ${EndIf}
        StrCpy $0 ${ERROR_BAD_PATHNAME}
    ${EndIf}
    ${If} $0 <> ${ERROR_FILENAME_EXCED_RANGE}
        StrCpy $0 ${ERROR_BAD_PATHNAME}
    ${EndIf}
FunctionEnd

; What the setup writes in the folder, each with its bit in $Created.
!macro FOLDER_ITEMS action
    !insertmacro ${action} 1 "$INSTDIR\Lintuvo.exe"
    !insertmacro ${action} 2 "$INSTDIR\govcapi.dll"
    !insertmacro ${action} 4 "$INSTDIR\README.txt"
    !insertmacro ${action} 8 "$INSTDIR\LICENSE.txt"
    !insertmacro ${action} 16 "$INSTDIR\Uninstall.exe"
    !insertmacro ${action} 256 "$INSTDIR\Uninstall.dat"
!macroend
!macro CHECK_OWN_FILE bit path
    ${If} $1 = 0
    ${AndIf} ${FileExists} "${path}"
        System::Call `$PLUGINSDIR\LintuvoSetup.dll::IsAsRecorded(w "$INSTDIR\${RECORD}", \
            w "${path}") i .r2 ?u`
        ${If} $2 S!= "1"
            StrCpy $1 1
            StrCpy $0 "${path}"
        ${EndIf}
    ${EndIf}
!macroend

; 1 in $2 when $INSTDIR holds an installation of Lintuvo: the entry among the installed programs
; names it, or it has the record of one.
Function IsInstallationFolder
    StrCpy $2 0
    ReadRegStr $3 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $3 == $INSTDIR
    ${OrIf} ${FileExists} "$INSTDIR\${RECORD}"
        StrCpy $2 1
    ${EndIf}
FunctionEnd

; MakeFolderAbsolute, then: a folder that holds files and is no installation of Lintuvo gets
; Lintuvo in a folder "Lintuvo" inside it, as when one picks the folder to put programs in; the
; family's files stay as they are, and removing Lintuvo takes that folder away whole. Should that
; one hold other files too, $0 is FOLDER_HOLDS_FILES, with $R0 that folder.
Function TakeFolder
    Call MakeFolderAbsolute
    ${If} $0 <> 0
        Return
    ${EndIf}
    Call IsInstallationFolder
    System::Call `$PLUGINSDIR\LintuvoSetup.dll::HoldsFiles(w "$INSTDIR") i .r3 ?u`
    ${If} $2 = 1
    ${OrIf} $3 S== "0"
        Return
    ${EndIf}
    StrCpy $R0 "$INSTDIR\Lintuvo"
    Call MakeFolderAbsolute
    ${If} $0 <> 0
        Return
    ${EndIf}
    Call IsInstallationFolder
    System::Call `$PLUGINSDIR\LintuvoSetup.dll::HoldsFiles(w "$INSTDIR") i .r3 ?u`
    ${If} $2 = 0
    ${AndIf} $3 S!= "0"
        StrCpy $0 ${FOLDER_HOLDS_FILES}
    ${EndIf}
FunctionEnd

; Sets $1 to 1 with $0 the file when a file of the folder's that the setup would write is not the
; setup's: one its record does not have as it is now. In the folder of an earlier release, which
; kept no record and whose uninstaller removes its files by name, none is.
Function CheckOwnFiles
    StrCpy $1 0
    ${IfNot} ${FileExists} "$INSTDIR\${RECORD}"
        ReadRegStr $3 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $3 == $INSTDIR
            Return
        ${EndIf}
    ${EndIf}
    !insertmacro FOLDER_ITEMS CHECK_OWN_FILE
FunctionEnd

; Sets $1 to 1 when the other kind of installation (for everyone, or for the user alone) names
; the folder in $INSTDIR, or one inside it or around it, with $0 that folder and $2 its kind:
; both entries would name one folder, and removing either would orphan the other.
Function CheckOtherInstallation
    StrCpy $1 0
    ${If} $AllUsers = 1
        ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
        StrCpy $2 "$(ForMeScope)"
    ${Else}
        ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
        StrCpy $2 "$(ForEveryoneScope)"
    ${EndIf}
    ${If} $0 == ""
        Return
    ${EndIf}
    System::Call `$PLUGINSDIR\LintuvoSetup.dll::IsInsideFolder(w "$INSTDIR", w r0) i .r1 ?u`
    ${If} $1 S== "0"
        System::Call `$PLUGINSDIR\LintuvoSetup.dll::IsInsideFolder(w r0, w "$INSTDIR") i .r1 ?u`
    ${EndIf}
    ${If} $1 S!= "0"
        StrCpy $1 1
    ${EndIf}
    StrCpy $0 "$INSTDIR"
FunctionEnd

; For everyone or for the user alone: the shell folders, the registry root and the default folder.
!macro DEFINE_USE_MODE un
Function ${un}UseMode
    ${If} $AllUsers = 1
        SetShellVarContext all
    ${Else}
        SetShellVarContext current
    ${EndIf}
FunctionEnd
!macroend
!insertmacro DEFINE_USE_MODE ""
!insertmacro DEFINE_USE_MODE "un."

; NSIS itself passes over a /D= folder it takes for invalid (under a file, on a drive that does
; not exist) and installs into the default folder instead: the folder is taken here as given,
; from the whole command line, so that such a folder fails as one that cannot be written.
Function TakeGivenFolder
    StrCpy $FolderGiven 0
    StrCpy $GivenFolder ""
    System::Call "kernel32::GetCommandLineW() t .r1"
    StrLen $2 $1
    IntOp $3 $2 - 4
    ${DoWhile} $3 >= 0
        StrCpy $4 $1 4 $3
        StrCpy $5 $1 5 $3
        ${If} $4 S== " /D="
            IntOp $3 $3 + 4
            StrCpy $GivenFolder $1 "" $3
        ${ElseIf} $5 S== ' "/D='
            ; Quoted, as a folder with blanks comes from programs that quote every argument.
            IntOp $3 $3 + 5
            StrCpy $GivenFolder $1 "" $3
            StrCpy $6 $GivenFolder 1 -1
            ${If} $6 == '"'
                StrCpy $GivenFolder $GivenFolder -1
            ${EndIf}
        ${EndIf}
        ${If} $GivenFolder != ""
            StrCpy $FolderGiven 1
            Return
        ${EndIf}
        IntOp $3 $3 - 1
    ${Loop}
FunctionEnd

Function SetDefaultFolder
    ${If} $FolderGiven = 1
        Return
    ${EndIf}
    ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $INSTDIR != ""
        Return
    ${EndIf}
    ${If} $AllUsers = 1
        StrCpy $INSTDIR "$PROGRAMFILES\Lintuvo"
    ${Else}
        ; FOLDERID_UserProgramFiles, where Windows puts programs of one user.
        GetKnownFolderPath $INSTDIR {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}
        ${If} $INSTDIR == ""
            StrCpy $INSTDIR "$LOCALAPPDATA\Programs"
        ${EndIf}
        StrCpy $INSTDIR "$INSTDIR\Lintuvo"
    ${EndIf}
FunctionEnd

!macro QUIT_NEEDS_ADMINISTRATOR
    MessageBox MB_OK|MB_ICONSTOP "$(NeedsAdministrator)" /SD IDOK
    SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
    Quit
!macroend

; Starts this setup again elevated (Windows asks the user) with the choices made so far, the
; folder last as /D= must be, waits for it and quits with its exit code: cancelled when the
; user said no.
Function RunElevatedAndQuit
    StrCpy $1 "/AllUsers /Elevated /Language=$LANGUAGE"
    ${If} ${Silent}
        StrCpy $1 "/S $1"
    ${EndIf}
    ${If} $DesktopShortcut = 1
        StrCpy $1 "$1 /DesktopShortcut"
    ${EndIf}
    ${If} $FolderGiven = 1
        StrCpy $1 "$1 /D=$INSTDIR"
    ${EndIf}
    System::Call `$PLUGINSDIR\LintuvoSetup.dll::StartElevated(w "$EXEPATH", w r1, \
        w "$StartFolder") i .r0 ?u`
    ${If} $0 S== "error"
        MessageBox MB_OK|MB_ICONSTOP "$(NeedsAdministrator)" /SD IDOK
        SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
    ${ElseIf} $0 = ${ERROR_CANCELLED}
        SetErrorLevel ${EXIT_CANCELLED}
    ${Else}
        SetErrorLevel $0
    ${EndIf}
    Quit
FunctionEnd

Function SkipWhenRelaunched
    ${If} $Relaunched = 1
        Abort
    ${EndIf}
FunctionEnd

Function .onInit
    ; First of all, before anything can change it.
    System::Call "kernel32::GetCurrentDirectoryW(i ${NSIS_MAX_STRLEN}, w .r0)"
    StrCpy $StartFolder $0
    !insertmacro EXTRACT_HELPER
    System::Call `$PLUGINSDIR\LintuvoSetup.dll::IsProcessElevated() i .r0 ?u`
    ${If} $0 S== "1"
        StrCpy $IsAdministrator 1
    ${Else}
        StrCpy $IsAdministrator 0
    ${EndIf}
    Call TakeGivenFolder

    StrCpy $AllUsers $IsAdministrator
    StrCpy $DesktopShortcut 0
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/CurrentUser" $2
    ${IfNot} ${Errors}
        StrCpy $AllUsers 0
    ${EndIf}
    ClearErrors
    ${GetOptions} $1 "/AllUsers" $2
    ${IfNot} ${Errors}
        StrCpy $AllUsers 1
    ${EndIf}
    ClearErrors
    ${GetOptions} $1 "/DesktopShortcut" $2
    ${IfNot} ${Errors}
        StrCpy $DesktopShortcut 1
    ${EndIf}
    StrCpy $Relaunched 0
    ClearErrors
    ${GetOptions} $1 "/Elevated" $2
    ${IfNot} ${Errors}
        StrCpy $Relaunched 1
    ${EndIf}

    Call UseMode
    ; The language its user chose comes with a setup started again elevated.
    ClearErrors
    ${GetOptions} $1 "/Language=" $2
    ${If} ${Errors}
        ; Cancelled there, the setup quits as cancelled by the user, not as stopped by itself.
        SetErrorLevel ${EXIT_CANCELLED}
        !insertmacro MUI_LANGDLL_DISPLAY
        SetErrorLevel -1
    ${Else}
        StrCpy $LANGUAGE $2
    ${EndIf}
    Call SetDefaultFolder
    StrCpy $R0 "$INSTDIR"
    ${If} $FolderGiven = 1
        StrCpy $R0 "$GivenFolder"
    ${EndIf}
    Call TakeFolder
    ${If} $0 <> 0
        StrCpy $R1 $0
        StrCpy $0 "$R0"
        ${If} $R1 = ${ERROR_FILENAME_EXCED_RANGE}
            MessageBox MB_OK|MB_ICONSTOP "$(FolderTooLong)" /SD IDOK
            SetErrorLevel ${ERROR_FILENAME_EXCED_RANGE}
        ${ElseIf} $R1 = ${FOLDER_HOLDS_FILES}
            MessageBox MB_OK|MB_ICONSTOP "$(HoldsOtherFiles)" /SD IDOK
            SetErrorLevel 2
        ${Else}
            MessageBox MB_OK|MB_ICONSTOP "$(NotAFullPath)" /SD IDOK
            SetErrorLevel 2
        ${EndIf}
        Quit
    ${EndIf}
    ${If} $AllUsers = 1
    ${AndIf} $IsAdministrator = 0
        ${If} $Relaunched = 1
            ; Started elevated and still not: never again.
            !insertmacro QUIT_NEEDS_ADMINISTRATOR
        ${EndIf}
        Call RunElevatedAndQuit
    ${EndIf}
FunctionEnd

Function OptionsPage
    !insertmacro MUI_HEADER_TEXT "$(OptionsTitle)" "$(OptionsSubtitle)"
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateRadioButton} 0 0u 100% 12u "$(ForMe)"
    Pop $ForMeButton
    ${NSD_CreateRadioButton} 0 16u 100% 12u "$(ForEveryone)"
    Pop $ForEveryoneButton
    ${If} $IsAdministrator = 0
        ${NSD_CreateLabel} 12u 30u 95% 20u "$(ForEveryoneNeedsAdministrator)"
        Pop $0
    ${EndIf}
    ${If} $AllUsers = 1
        ${NSD_Check} $ForEveryoneButton
    ${Else}
        ${NSD_Check} $ForMeButton
    ${EndIf}
    ${NSD_CreateCheckBox} 0 60u 100% 12u "$(DesktopShortcutOption)"
    Pop $DesktopBox
    ${If} $DesktopShortcut = 1
        ${NSD_Check} $DesktopBox
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function OptionsPageLeave
    ${NSD_GetState} $DesktopBox $0
    ${If} $0 == ${BST_CHECKED}
        StrCpy $DesktopShortcut 1
    ${Else}
        StrCpy $DesktopShortcut 0
    ${EndIf}
    ${NSD_GetState} $ForEveryoneButton $0
    ${If} $0 == ${BST_CHECKED}
        StrCpy $1 1
    ${Else}
        StrCpy $1 0
    ${EndIf}
    ; For everyone without an administrator's rights: this setup, elevated, goes on from here.
    ${If} $1 = 1
    ${AndIf} $IsAdministrator = 0
        StrCpy $AllUsers 1
        HideWindow
        Call RunElevatedAndQuit
    ${EndIf}
    ${If} $1 != $AllUsers
        StrCpy $AllUsers $1
        Call UseMode
        Call SetDefaultFolder
    ${EndIf}
FunctionEnd

Function DirectoryPageLeave
    StrCpy $R0 "$INSTDIR"
    Call TakeFolder
    ${If} $0 <> 0
        StrCpy $R1 $0
        StrCpy $0 "$R0"
        ${If} $R1 = ${ERROR_FILENAME_EXCED_RANGE}
            MessageBox MB_OK|MB_ICONSTOP "$(FolderTooLong)"
        ${ElseIf} $R1 = ${FOLDER_HOLDS_FILES}
            MessageBox MB_OK|MB_ICONSTOP "$(HoldsOtherFiles)"
        ${Else}
            MessageBox MB_OK|MB_ICONSTOP "$(NotAFullPath)"
        ${EndIf}
        Abort ; back to the page
    ${EndIf}
    StrCpy $0 "$INSTDIR"
    Call CheckInputMethodFolder
    ${If} $1 <> 0
        MessageBox MB_OK|MB_ICONSTOP "$(InputMethodFolder)"
        Abort
    ${EndIf}
    Call CheckOtherInstallation
    ${If} $1 <> 0
        StrCpy $1 $2
        MessageBox MB_OK|MB_ICONSTOP "$(OtherInstallation)"
        Abort
    ${EndIf}
FunctionEnd

Function StartProgram
    ; In its folder, as its shortcut starts it, where it finds the voice module (the shortcut
    ; itself may be a family's own, which the setup left in place); as the signed-in user, never
    ; with the rights of an elevated setup.
    System::Call `$PLUGINSDIR\LintuvoSetup.dll::StartProgramAsUser(w "$INSTDIR\Lintuvo.exe", \
        w "$INSTDIR") i .r0 ?u`
FunctionEnd

; An installed version, the same or another, is removed by its own uninstaller first, so that
; nothing of it stays behind, wherever it was installed.
Function RemoveInstalledVersion
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == ""
    ${OrIfNot} ${FileExists} "$0\Uninstall.exe"
        Return
    ${EndIf}
    ${If} $AllUsers = 1
        StrCpy $1 "/AllUsers"
    ${Else}
        StrCpy $1 "/CurrentUser"
    ${EndIf}
    ; Uninstall.exe waits for its uninstaller; an earlier release's Uninstall.exe was NSIS's
    ; uninstaller itself, which _?= keeps in place, so that ExecWait waits for it too, and which
    ; cannot delete its own file. Such a release kept no record; a later one moves its own.
    StrCpy $2 0
    ${IfNot} ${FileExists} "$0\${RECORD}"
        StrCpy $2 1
    ${EndIf}
    ExecWait '"$0\Uninstall.exe" /S $1 _?=$0'
    ${If} $2 = 1
        Delete "$0\Uninstall.exe"
    ${EndIf}
    RMDir "$0"
FunctionEnd

; What the installation puts in place, each with its bit in $Created.
!macro SHORTCUTS action
    !insertmacro ${action} 32 "$SMPROGRAMS\Lintuvo.lnk"
    !insertmacro ${action} 64 "$SMPROGRAMS\${README_SHORTCUT}"
    !insertmacro ${action} 128 "$DESKTOP\Lintuvo.lnk"
!macroend
!macro INSTALLED_ITEMS action
    !insertmacro FOLDER_ITEMS ${action}
    !insertmacro SHORTCUTS ${action}
    !insertmacro ${action} 512 "$INSTDIR\${RECORD}"
!macroend
; Before anything is written: what is not there yet will be this run's.
!macro NOTE_IF_NEW bit path
    ${IfNot} ${FileExists} "${path}"
        IntOp $Created $Created | ${bit}
    ${EndIf}
!macroend
!macro DELETE_IF_CREATED bit path
    IntOp $R0 $Created & ${bit}
    ${If} $R0 <> 0
        Delete "${path}"
    ${EndIf}
!macroend

; Adds a file this run wrote to the record; one that cannot be recorded fails the installation.
!macro RECORD_WRITTEN bit path
    IntOp $R0 $Written & ${bit}
    ${If} $R0 <> 0
        System::Call `$PLUGINSDIR\LintuvoSetup.dll::RecordFile(w "$INSTDIR\${RECORD}", \
            w "${path}") i .r0 ?u`
        ${If} $0 S!= "0"
            SetErrors
        ${EndIf}
    ${EndIf}
!macroend

; Each only while it is as the record has it: a family's own file of the same name, or one of the
; setup's that was changed since, stays.
!macro REMOVE_IF_AS_RECORDED bit path
    System::Call `$PLUGINSDIR\LintuvoSetup.dll::IsAsRecorded(w "$INSTDIR\${RECORD}", \
        w "${path}") i .r0 ?u`
    ${If} $0 S== "1"
        Delete "${path}"
    ${EndIf}
!macroend

Section "Lintuvo" SectionProgram
    ; The one absolute path that was checked is where everything goes: should NSIS have changed
    ; it to fit its rules, nothing is written.
    StrCpy $0 "$INSTDIR"
    ${If} $INSTDIR S!= $GivenFolder
        MessageBox MB_OK|MB_ICONSTOP "$(NotAFullPath)" /SD IDOK
        SetErrorLevel 2
        Abort
    ${EndIf}
    Call CheckInputMethodFolder
    ${If} $1 <> 0
        MessageBox MB_OK|MB_ICONSTOP "$(InputMethodFolder)" /SD IDOK
        SetErrorLevel 2
        Abort
    ${EndIf}
    Call CheckOtherInstallation
    ${If} $1 <> 0
        StrCpy $1 $2
        MessageBox MB_OK|MB_ICONSTOP "$(OtherInstallation)" /SD IDOK
        SetErrorLevel 2
        Abort
    ${EndIf}
    ; The folder was chosen when it held none of these; it is checked again as it is now.
    Call CheckOwnFiles
    ${If} $1 <> 0
        StrCpy $0 "$INSTDIR"
        MessageBox MB_OK|MB_ICONSTOP "$(HoldsOtherFiles)" /SD IDOK
        SetErrorLevel 2
        Abort
    ${EndIf}
    Call CloseProgram

    ; Written to before anything else happens, so that a folder that cannot be written stops
    ; the installation with nothing done.
    System::Call `$PLUGINSDIR\LintuvoSetup.dll::PrepareFolder(w "$INSTDIR", w .r2, i ${NSIS_MAX_STRLEN}) \
        i .r0 ?u`
    StrCpy $ExistingAncestor $2
    ${If} $0 S== "error"
        StrCpy $0 ${ERROR_WRITE_FAULT}
    ${EndIf}
    ${If} $0 <> 0
        MessageBox MB_OK|MB_ICONSTOP "$(CannotWrite)" /SD IDOK
        SetErrorLevel $0
        Abort
    ${EndIf}
    ; Into the folder of an earlier installation, the folders that one added are still ours.
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" "FoldersAddedBelow"
    ${If} $0 == $INSTDIR
    ${AndIf} $1 != ""
        StrCpy $ExistingAncestor $1
    ${EndIf}
    Call RemoveInstalledVersion
    ; A record left by an installation whose entry is gone: its files, as it has them, are
    ; replaced, and the record with them.
    Delete "$INSTDIR\${RECORD}"

    StrCpy $Created 0
    !insertmacro INSTALLED_ITEMS NOTE_IF_NEW
    ; Shortcuts that someone else made keep their place: only new ones are written.
    IntOp $Written $Created & 224
    IntOp $Written $Written | 287
    SetOutPath "$INSTDIR"
    SetOverwrite try ; no retry box: a file that cannot be written sets the error flag
    ClearErrors
    File "${STAGE}\Lintuvo.exe"
    File "${STAGE}\govcapi.dll"
    File "${STAGE}\README.txt"
    File "${STAGE}\LICENSE.txt"
    WriteUninstaller "$INSTDIR\Uninstall.dat"
    SetDateSave off ; the build's own time is no part of the setup
    File "/oname=Uninstall.exe" "${WAITER}"
    SetDateSave on
    ; The working folder is the install folder (the current SetOutPath), where the program
    ; finds the voice module beside it.
    IntOp $R0 $Written & 32
    ${If} $R0 <> 0
        CreateShortcut "$SMPROGRAMS\Lintuvo.lnk" "$INSTDIR\Lintuvo.exe" "" \
            "$INSTDIR\Lintuvo.exe" 0 SW_SHOWNORMAL "" "$(ShortcutDescription)"
    ${EndIf}
    IntOp $R0 $Written & 64
    ${If} $R0 <> 0
        CreateShortcut "$SMPROGRAMS\${README_SHORTCUT}" "$INSTDIR\README.txt" "" "" 0 \
            SW_SHOWNORMAL "" "$(ReadmeDescription)"
    ${EndIf}
    IntOp $R0 $Written & 128
    ${If} $DesktopShortcut = 1
    ${AndIf} $R0 <> 0
        CreateShortcut "$DESKTOP\Lintuvo.lnk" "$INSTDIR\Lintuvo.exe" "" \
            "$INSTDIR\Lintuvo.exe" 0 SW_SHOWNORMAL "" "$(ShortcutDescription)"
    ${Else}
        IntOp $Written $Written & 0x17F
    ${EndIf}
    !insertmacro INSTALLED_ITEMS RECORD_WRITTEN
    ${If} ${Errors}
        SetOutPath "$TEMP" ; out of the folder, so that it can go
        ; By the absolute paths they were written to, and only what this run created.
        !insertmacro INSTALLED_ITEMS DELETE_IF_CREATED
        System::Call `$PLUGINSDIR\LintuvoSetup.dll::RemoveCreatedFolders(w "$INSTDIR", \
            w "$ExistingAncestor") ?u`
        StrCpy $0 "${ERROR_WRITE_FAULT}"
        MessageBox MB_OK|MB_ICONSTOP "$(CannotWrite)" /SD IDOK
        SetErrorLevel $0
        Abort
    ${EndIf}

    ${If} $AllUsers = 1
        StrCpy $1 "/AllUsers"
    ${Else}
        StrCpy $1 "/CurrentUser"
    ${EndIf}
    ; Every file written, the uninstaller's among them, with the record.
    System::Call `$PLUGINSDIR\LintuvoSetup.dll::RecordedSize(w "$INSTDIR\${RECORD}") i .r2 ?u`
    ClearErrors
    EnumRegKey $3 SHCTX "${ENTRIES_KEY}" 0
    ${If} ${Errors}
        WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EntriesKeyAdded" 1
    ${EndIf}
    ; The uninstaller takes away the folders that the installation added, up to this one.
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "FoldersAddedBelow" "$ExistingAncestor"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Lintuvo"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Vorkasi"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Lintuvo.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe" $1'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" $1 /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $2
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
    !insertmacro EXTRACT_HELPER
    ; Uninstall.exe has started it elevated for everyone's installation, when it was not.
    System::Call `$PLUGINSDIR\LintuvoSetup.dll::IsProcessElevated() i .r0 ?u`
    ; As installed: the command line says, else the entry for everyone names this folder.
    ${GetParameters} $1
    ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $2 == $INSTDIR
        StrCpy $AllUsers 1
    ${Else}
        StrCpy $AllUsers 0
    ${EndIf}
    ClearErrors
    ${GetOptions} $1 "/CurrentUser" $2
    ${IfNot} ${Errors}
        StrCpy $AllUsers 0
    ${EndIf}
    ClearErrors
    ${GetOptions} $1 "/AllUsers" $2
    ${IfNot} ${Errors}
        StrCpy $AllUsers 1
    ${EndIf}
    Call un.UseMode
    !insertmacro MUI_UNGETLANGUAGE
    ${If} $AllUsers = 1
    ${AndIf} $0 S!= "1"
        !insertmacro QUIT_NEEDS_ADMINISTRATOR
    ${EndIf}
    ; The folder it removes from, as one absolute path, whatever _?= said.
    System::Call `$PLUGINSDIR\LintuvoSetup.dll::AbsoluteFolder(w "$INSTDIR", w "$EXEDIR", \
        w "${LONGEST_NAME}", w .r1, i ${NSIS_MAX_STRLEN}) i .r0 ?u`
    ${If} $0 S!= "0"
        StrCpy $0 "$INSTDIR"
        MessageBox MB_OK|MB_ICONSTOP "$(NotAFullPath)" /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    StrCpy $INSTDIR $1
    ; Never delete in the input method's folder, whatever put an uninstaller there.
    StrCpy $0 "$INSTDIR"
    Call un.CheckInputMethodFolder
    ${If} $1 <> 0
        MessageBox MB_OK|MB_ICONSTOP "$(InputMethodFolder)" /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    ; Only the installation that the entry among the installed programs names.
    ReadRegStr $2 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $2 != $INSTDIR
        MessageBox MB_OK|MB_ICONSTOP "$(NotThisInstallation)" /SD IDOK
        SetErrorLevel ${EXIT_REFUSED}
        Quit
    ${EndIf}
FunctionEnd

Section "Uninstall"
    Call un.CloseProgram
    ; Uninstall.exe, which started this copy and waits for it, runs from the folder, where its
    ; file cannot be deleted; moved beside this copy (a running program's file can be), it lets
    ; the folder go before it returns. On another drive than the Temp folder it cannot be moved;
    ; then a copy of it removes it and the folder once it has ended.
    ; Only the files of the record, each while it is as written.
    System::Call `$PLUGINSDIR\LintuvoSetup.dll::IsAsRecorded(w "$INSTDIR\${RECORD}", \
        w "$INSTDIR\Uninstall.exe") i .r0 ?u`
    ${If} $0 S== "1"
        Delete "$INSTDIR\Uninstall.exe"
        ${If} ${FileExists} "$INSTDIR\Uninstall.exe"
        ${AndIf} $EXEDIR != $INSTDIR
            Rename "$INSTDIR\Uninstall.exe" "$EXEDIR\Uninstall.exe"
        ${EndIf}
    ${EndIf}
    !insertmacro FOLDER_ITEMS REMOVE_IF_AS_RECORDED
    !insertmacro SHORTCUTS REMOVE_IF_AS_RECORDED
    Delete "$INSTDIR\${RECORD}"
    ; Only when empty: whatever else the user put there stays.
    RMDir "$INSTDIR"
    ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}" "EntriesKeyAdded"
    ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" "FoldersAddedBelow"
    ${If} $1 != ""
        System::Call `$PLUGINSDIR\LintuvoSetup.dll::RemoveCreatedFolders(w "$INSTDIR", w r1) ?u`
    ${EndIf}
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    ; The folder of entries that this installation brought (a fresh account has none) goes
    ; with it when nothing else is in it.
    ${If} $0 = 1
        DeleteRegKey /ifempty SHCTX "${ENTRIES_KEY}"
    ${EndIf}
SectionEnd
