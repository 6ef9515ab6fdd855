; Tolvane's Windows installer. makensis is given:
;   VERSION  the program's version        STAGE  the folder to install (the
;   OUTFILE  the installer to write              programs, DLLs and licences)
;   PATH_ENTRY  the helper that edits the system's PATH (path-entry/)
; It installs into Program Files for every user of the machine, adds a Start
; Menu entry, an entry in Apps & Features with an uninstaller, and puts the
; folder on the system's PATH so that tolvane-cli runs from any console.
; /S installs and uninstalls silently; /D=FOLDER chooses another folder.
; A 64-bit installer, as the programs are: it runs where they run, and a
; Windows without 64-bit programs refuses it itself.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tolvane"
; The system's PATH is edited by path-entry.exe, a helper of this package
; unpacked for the run only: NSIS holds at most 1,024 characters in a
; variable, and reads a longer value as the empty text. Its exit codes:
!define PATH_CHANGED 0
!define PATH_UNCHANGED 1

Name "Tolvane ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tolvane"
Icon "${STAGE}/tolvane.ico"
UninstallIcon "${STAGE}/tolvane.ico"
LicenseData "${STAGE}/licenses/LICENSE.txt"
ShowInstDetails show

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Tolvane"
VIAddVersionKey "FileDescription" "Tolvane ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "The Tolvane developers"
VIAddVersionKey "LegalCopyright" "MIT licence; Qt under the LGPL version 3"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; PathEntry add|remove: runs path-entry.exe on $INSTDIR; its exit code goes to
; $0 (the empty text when it could not be started).
!macro PathEntry command
  InitPluginsDir
  File "/oname=$PLUGINSDIR\path-entry.exe" "${PATH_ENTRY}"
  StrCpy $0 ""
  ClearErrors
  ExecWait '"$PLUGINSDIR\path-entry.exe" ${command} "$INSTDIR"' $0
  ${If} ${Errors}
    StrCpy $0 ""
  ${EndIf}
!macroend

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Tolvane"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Tolvane.lnk" "$INSTDIR\tolvane.exe" "" "$INSTDIR\tolvane.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tolvane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Tolvane developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tolvane.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}

  ; tolvane-cli from any console: the folder on the system's PATH.
  !insertmacro PathEntry add
  ${If} $0 == ${PATH_CHANGED}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedToPath" 1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
    DetailPrint "$INSTDIR is on the PATH now."
  ${ElseIf} $0 == ${PATH_UNCHANGED}
    DetailPrint "$INSTDIR is on the PATH already."
  ${Else}
    DetailPrint "The PATH was left as it was, since it could not be changed safely: add $INSTDIR to it by hand to run tolvane-cli from any console."
  ${EndIf}
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  ReadRegDWORD $3 HKLM "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $3 == 1
    !insertmacro PathEntry remove
    ${If} $0 == ${PATH_CHANGED}
      SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
      DetailPrint "$INSTDIR is off the PATH now."
    ${ElseIf} $0 != ${PATH_UNCHANGED}
      DetailPrint "The PATH was left as it was, since it could not be changed safely: remove $INSTDIR from it by hand."
    ${EndIf}
  ${EndIf}
  Delete "$SMPROGRAMS\Tolvane.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; Only what the installer put there; a folder the user added files to stays.
  !include "${FILE_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
