; The Windows installer of Tolka, made by scripts/build-windows.sh with
;   makensis -DVERSION=1.0 "-DCOMMENTS=Décembre 2026" -DSOURCE=FOLDER -DICON=tolka.ico
;            -DOUTFILE=Tolka-1.0-setup.exe tolka.nsi
; where FOLDER is the program folder laid out by the build; VERSION and COMMENTS are the
; programs' own (resources/version.rc.in), so that the installer shows the same version. It
; installs into Program Files for every user, with a Start menu folder (Tolka, and Lisez-moi:
; the manual pages as text) and an uninstaller; silent with /S. The program folder is not
; writable there, so Tolka keeps its database and the files it writes in the user's
; Documents\Tolka, which the uninstaller leaves in place.

; A 64-bit installer, like the programs it installs.
Target amd64-unicode
!include "MUI2.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tolka"

Name "Tolka ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tolka"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
BrandingText "Tolka ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1036 "ProductName" "Tolka"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation de Tolka"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "ProductVersion" "${VERSION}-${COMMENTS}"
VIAddVersionKey /LANG=1036 "Comments" "${COMMENTS}"
VIAddVersionKey /LANG=1036 "LegalCopyright" "Tolka"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\tolka.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Tolka demande une version 64 bits de Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Tolka"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}/*"
  WriteUninstaller "$INSTDIR\desinstaller.exe"
  ; The shortcut of earlier installers, directly in the Start menu.
  Delete "$SMPROGRAMS\Tolka.lnk"
  CreateDirectory "$SMPROGRAMS\Tolka"
  CreateShortcut "$SMPROGRAMS\Tolka\Tolka.lnk" "$INSTDIR\tolka.exe" "" "$INSTDIR\tolka.exe" 0 \
    SW_SHOWNORMAL "" "Retraitements comptables et tableaux de coûts"
  CreateShortcut "$SMPROGRAMS\Tolka\Lisez-moi.lnk" "$INSTDIR\Lisez-moi.txt" "" "" 0 \
    SW_SHOWNORMAL "" "Manuel de Tolka et de tolka-cli"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tolka"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Tolka"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tolka.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\desinstaller.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\desinstaller.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Tolka\Tolka.lnk"
  Delete "$SMPROGRAMS\Tolka\Lisez-moi.lnk"
  RMDir "$SMPROGRAMS\Tolka"
  ; Only what the installer put there: a database someone kept in the program folder stays, and
  ; the user's Documents\Tolka is never touched.
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\sqldrivers"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\translations"
  Delete "$INSTDIR\*.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\qt.conf"
  Delete "$INSTDIR\Lisez-moi.txt"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
