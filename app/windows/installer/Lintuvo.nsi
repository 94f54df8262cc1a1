; The Windows installer: Lintuvo.exe and the stand-in voice module in one folder under Program
; Files, a Start-menu shortcut, an entry among the installed programs, and an uninstaller.
;
; makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0.0 -DSTAGE=folder -DICON=file.ico -DOUTFILE=setup.exe
; STAGE holds Lintuvo.exe, govcapi.dll and LICENSE.txt.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include WinMessages.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lintuvo"
; The class of the program's application window: one exists while Lintuvo.exe runs.
!define APPLICATION_CLASS "LintuvoApplication"

Name "Lintuvo"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Lintuvo"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Lintuvo ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "Lintuvo"
VIAddVersionKey /LANG=0 "CompanyName" "Vorkasi"
VIAddVersionKey /LANG=0 "FileDescription" "Lintuvo Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) Vorkasi; GPL-3.0-or-later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; A Unicode installer shows every language, whatever the system code page.
!define MUI_LANGDLL_ALLLANGUAGES
; Asked before any language is chosen, so in both.
!define MUI_LANGDLL_WINDOWTITLE "Lintuvo"
!define MUI_LANGDLL_INFO "請選擇語言。$\r$\nPlease select a language."
!define MUI_LANGDLL_REGISTRY_ROOT HKLM
!define MUI_LANGDLL_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "Installer Language"

!insertmacro MUI_PAGE_WELCOME
; The GPL asks for no acceptance to use the program: the page informs, its button goes on.
!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(LicenceNote)"
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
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
    "C:\going32 是自然輸入法的資料夾，不能把 Lintuvo 安裝在那裡。請選擇別的資料夾。"
LangString InputMethodFolder ${LANG_ENGLISH} "C:\going32 belongs to the 自然輸入法 input method; \
Lintuvo cannot be installed there. Please choose another folder."
LangString NeedsAdministrator ${LANG_TRADCHINESE} \
    "安裝或移除 Lintuvo 需要系統管理員權限。請用系統管理員帳戶再試一次。"
LangString NeedsAdministrator ${LANG_ENGLISH} "Installing or removing Lintuvo needs administrator \
rights. Please try again as an administrator."
LangString Stopped ${LANG_TRADCHINESE} "已停止。"
LangString Stopped ${LANG_ENGLISH} "Stopped."
LangString ShortcutDescription ${LANG_TRADCHINESE} "用國語學 0 到 100 的數字"
LangString ShortcutDescription ${LANG_ENGLISH} "Learn the numbers 0 to 100 in Mandarin"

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
                Abort
            ${EndIf}
        ${EndIf}
    ${Loop}
FunctionEnd
!macroend
!insertmacro DEFINE_CLOSE_PROGRAM ""
!insertmacro DEFINE_CLOSE_PROGRAM "un."

; C:\going32 belongs to the input method: the program loads the voice module found there first,
; so a stand-in installed there would take the input method's own place.
!macro IF_INPUT_METHOD_FOLDER folder
    StrCpy $0 "${folder}\" 11
    ${If} $0 == "C:\going32\"
!macroend

; Without the rights (a limited account where Windows does not elevate) every file and registry
; value would fail one by one; say so once instead. ERROR_ELEVATION_REQUIRED for scripts.
!macro QUIT_UNLESS_ADMINISTRATOR
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
        MessageBox MB_OK|MB_ICONSTOP "$(NeedsAdministrator)" /SD IDOK
        SetErrorLevel 740
        Quit
    ${EndIf}
!macroend

Function .onInit
    SetShellVarContext all
    !insertmacro MUI_LANGDLL_DISPLAY
    !insertmacro QUIT_UNLESS_ADMINISTRATOR
FunctionEnd

Function .onVerifyInstDir
    !insertmacro IF_INPUT_METHOD_FOLDER "$INSTDIR"
        Abort
    ${EndIf}
FunctionEnd

; An installed version, the same or another, is removed by its own uninstaller first, so that
; nothing of it stays behind, wherever it was installed.
Function RemoveInstalledVersion
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == ""
    ${OrIfNot} ${FileExists} "$0\Uninstall.exe"
        Return
    ${EndIf}
    ; _?= keeps the uninstaller in place, so that ExecWait waits for it to finish.
    ExecWait '"$0\Uninstall.exe" /S _?=$0'
    Delete "$0\Uninstall.exe"
    RMDir "$0"
FunctionEnd

Section "Lintuvo" SectionProgram
    !insertmacro IF_INPUT_METHOD_FOLDER "$INSTDIR"
        MessageBox MB_OK|MB_ICONSTOP "$(InputMethodFolder)" /SD IDOK
        Abort
    ${EndIf}
    Call CloseProgram
    Call RemoveInstalledVersion

    SetOutPath "$INSTDIR"
    File "${STAGE}\Lintuvo.exe"
    File "${STAGE}\govcapi.dll"
    File "${STAGE}\LICENSE.txt"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ; The working folder is the install folder (the current SetOutPath), where the program
    ; finds the voice module beside it.
    CreateShortcut "$SMPROGRAMS\Lintuvo.lnk" "$INSTDIR\Lintuvo.exe" "" \
        "$INSTDIR\Lintuvo.exe" 0 SW_SHOWNORMAL "" "$(ShortcutDescription)"

    SectionGetSize ${SectionProgram} $1
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Lintuvo"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Vorkasi"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Lintuvo.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
    SetShellVarContext all
    !insertmacro MUI_UNGETLANGUAGE
    !insertmacro QUIT_UNLESS_ADMINISTRATOR
FunctionEnd

Section "Uninstall"
    Call un.CloseProgram
    Delete "$SMPROGRAMS\Lintuvo.lnk"
    Delete "$INSTDIR\Lintuvo.exe"
    Delete "$INSTDIR\govcapi.dll"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    ; Only when empty: whatever else the user put there stays.
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
