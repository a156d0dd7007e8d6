; The setup program for Windows, built on any machine with NSIS's makensis
; (see CMakeLists.txt beside this file, which passes the defines below):
;
;   VERSION   the project's version, 1.2.3
;   PROGRAM   the single-file Corvale.scr
;   LICENCES  a folder with LICENSE.txt and the third-party notices
;   OUTFILE   the setup program to write
;
; Windows' Screen Saver Settings list the savers of the system folder, so
; Corvale.scr goes there; the uninstaller and the licences go to Program
; Files. The installer is a 64-bit program, like Corvale.scr: its system
; folder is the real System32 and its registry view the 64-bit one.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "Corvale"
!define PUBLISHER "The Corvale developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvale"
!define DESKTOP_KEY "Control Panel\Desktop"
; What the current user's saver was before Corvale, for the uninstaller.
!define MEMORY_KEY "Software\Corvale\Setup"
!define SPI_SETSCREENSAVEACTIVE 0x0011
!define SPIF_UPDATE_AND_SEND 0x0003 ; SPIF_UPDATEINIFILE | SPIF_SENDCHANGE

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "MIT License"

!define MUI_ICON "${PROGRAM_ICON}"
!define MUI_UNICON "${PROGRAM_ICON}"
!define MUI_WELCOMEPAGE_TEXT "This installs the ${PRODUCT} screensaver, an endless flight over rock ridges, and makes it your screensaver.$\r$\n$\r$\nYou can choose another one at any time in Windows' Screen Saver Settings, where ${PRODUCT} is listed from now on."
!define MUI_FINISHPAGE_TEXT "${PRODUCT} is installed and is now your screensaver.$\r$\n$\r$\nTo set how long Windows waits before starting it, open Screen Saver Settings."
!define MUI_FINISHPAGE_RUN "$SYSDIR\Corvale.scr"
!define MUI_FINISHPAGE_RUN_TEXT "Open Screen Saver Settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!define MUI_FINISHPAGE_RUN_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENCES}\LICENSE.txt"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Installing for all users writes the system folder: administrators only.
!macro RequireAdministrator
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_ICONSTOP|MB_OK "${PRODUCT}'s setup needs administrator rights." /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
!macroend

Function .onInit
  SetRegView 64
  !insertmacro RequireAdministrator
FunctionEnd

Function un.onInit
  SetRegView 64
  !insertmacro RequireAdministrator
FunctionEnd

Function OpenScreenSaverSettings
  Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
FunctionEnd

; $0: a SCRNSAVE.EXE value; sets $1 to 1 when it names Corvale.scr, in any
; folder and any case (Windows may keep a short path).
!macro NamesCorvale un
  Function ${un}NamesCorvale
    ${GetFileName} $0 $1
    ${If} $1 == "Corvale.scr"
      StrCpy $1 1
    ${Else}
      StrCpy $1 0
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro NamesCorvale ""
!insertmacro NamesCorvale "un."

Section "Corvale"
  SetOutPath "$SYSDIR"
  File "/oname=Corvale.scr" "${PROGRAM}"

  SetOutPath "$INSTDIR"
  File "/oname=LICENSE.txt" "${LICENCES}\LICENSE.txt"
  File "/oname=THIRD-PARTY-NOTICES.txt" "${LICENCES}\THIRD-PARTY-NOTICES.txt"
  SetOutPath "$INSTDIR\licences"
  File "${LICENCES}\licences\*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; Remember the saver chosen before, unless it is Corvale already (an
  ; install over an earlier one keeps what that one remembered).
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} ${Errors}
    StrCpy $0 ""
  ${EndIf}
  Call NamesCorvale
  ${If} $1 == 0
    DeleteRegKey HKCU "${MEMORY_KEY}"
    ${If} $0 != ""
      WriteRegStr HKCU "${MEMORY_KEY}" "PreviousScreenSaver" $0
    ${EndIf}
    ClearErrors
    ReadRegStr $2 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    ${IfNot} ${Errors}
      WriteRegStr HKCU "${MEMORY_KEY}" "PreviousScreenSaveActive" $2
    ${EndIf}
  ${EndIf}

  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\Corvale.scr"
  ; Writes ScreenSaveActive and tells every window that the settings changed.
  System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_UPDATE_AND_SEND})'

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\Corvale.scr,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  ${GetSize} "$SYSDIR" "/M=Corvale.scr /S=0K /G=0" $3 $1 $2
  IntOp $0 $0 + $3
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Delete /REBOOTOK "$SYSDIR\Corvale.scr"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\licences\*.txt"
  RMDir "$INSTDIR\licences"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; Give back the saver chosen before, unless another has been chosen since.
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${IfNot} ${Errors}
    Call un.NamesCorvale
    ${If} $1 == 1
      ClearErrors
      ReadRegStr $0 HKCU "${MEMORY_KEY}" "PreviousScreenSaver"
      ${If} ${Errors}
        DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
      ${Else}
        WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $0
      ${EndIf}
      ClearErrors
      ReadRegStr $2 HKCU "${MEMORY_KEY}" "PreviousScreenSaveActive"
      ${IfNot} ${Errors}
        IntOp $2 $2 + 0
        System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i $2, p 0, i ${SPIF_UPDATE_AND_SEND})'
      ${EndIf}
    ${EndIf}
  ${EndIf}
  DeleteRegKey HKCU "${MEMORY_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Corvale"
SectionEnd
