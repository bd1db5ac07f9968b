; installer.nsi - Vestrola's Windows installer (makensis, from
; scripts/windows.sh): the programs and their fonts into Program Files,
; a Start menu entry, "Open with Vestrola" for .bmp files, and an
; uninstaller that removes exactly what was installed.
;
;   makensis -DVERSION=1.1 -DSTAGE=build/windows -DOUTFILE=setup.exe installer.nsi

Unicode true
; A 64-bit installer: it runs where the program does, a 64-bit Wine too.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define APP "Vestrola"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vestrola"
!define APP_KEY "Software\Classes\Applications\vestrola.exe"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Vestrola"
  SetShellVarContext all
  SetRegView 64
  SetOutPath "$INSTDIR"
  File "${STAGE}\vestrola.exe"
  File "${STAGE}\vestrola-convert.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  SetOutPath "$INSTDIR\fonts"
  File "${STAGE}\fonts\*.fon"
  File "${STAGE}\fonts\*.ttf"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\vestrola.exe"

  ; "Open with Vestrola" for .bmp files, leaving the type's own handler be.
  WriteRegStr HKLM "${APP_KEY}" "FriendlyAppName" "${APP}"
  WriteRegStr HKLM "${APP_KEY}\shell\open" "FriendlyAppName" "${APP}"
  WriteRegStr HKLM "${APP_KEY}\shell\open\command" "" '"$INSTDIR\vestrola.exe" "%1"'
  WriteRegStr HKLM "${APP_KEY}\SupportedTypes" ".bmp" ""
  WriteRegStr HKLM "Software\Classes\.bmp\OpenWithList\vestrola.exe" "" ""

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Vestrola Authors"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vestrola.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only the files and keys written above: settings the user saved
; (vestrola.INI under %APPDATA%) and anything else in the folder stay.
Section "Uninstall"
  SetShellVarContext all
  SetRegView 64
  Delete "$SMPROGRAMS\${APP}.lnk"
  Delete "$INSTDIR\fonts\sserife.fon"
  Delete "$INSTDIR\fonts\vgasys.fon"
  Delete "$INSTDIR\fonts\Liberation*.ttf"
  Delete "$INSTDIR\fonts\DroidSansFallbackFull.ttf"
  RMDir "$INSTDIR\fonts"
  Delete "$INSTDIR\vestrola.exe"
  Delete "$INSTDIR\vestrola-convert.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${APP_KEY}"
  DeleteRegValue HKLM "Software\Classes\.bmp\OpenWithList\vestrola.exe" ""
  DeleteRegKey /ifempty HKLM "Software\Classes\.bmp\OpenWithList\vestrola.exe"
  ; The type's keys too, where nothing else has come to use them.
  DeleteRegKey /ifempty HKLM "Software\Classes\.bmp\OpenWithList"
  DeleteRegKey /ifempty HKLM "Software\Classes\.bmp"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
