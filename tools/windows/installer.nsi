; Kelvo's Windows installer (NSIS 3, makensis). tools/windows/build.sh builds
; it from the cross-built files:
;
;   makensis -DVERSION=1.0.0 -DEXE=.../Kelvo.exe -DVST3=.../Kelvo.vst3
;            -DICON=.../icon.ico -DOUTFILE=.../Kelvo-1.0.0-Setup.exe installer.nsi
;
; (paths on the build machine; the bundle is JUCE's, with its Plugin.ico)
;
; Installs, for all users of a 64-bit Windows:
;   - the standalone application as $PROGRAMFILES64\Brimwork\Kelvo\Kelvo.exe,
;     with a start-menu entry Brimwork\Kelvo;
;   - the VST3 bundle as $COMMONFILES64\VST3\Kelvo.vst3 (the folder where
;     VST3 hosts look), its folder icon included;
;   - an uninstaller beside the application, listed in Add/Remove Programs.
; /S installs (and Uninstall.exe /S removes) without asking anything.
; The user's own settings (%APPDATA%\Kelvo) are left alone by the uninstaller.

; A 64-bit installer, like the product: it also runs under a 64-bit-only Wine.
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define COMPANY "Brimwork"
!define PRODUCT "Kelvo"
!define WEB_PAGE "https://www.brimwork.com/kelvo"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define VST3_FOLDER "$COMMONFILES64\VST3\${PRODUCT}.vst3"
!define START_MENU_FOLDER "$SMPROGRAMS\${COMPANY}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"
RequestExecutionLevel admin
BrandingText "${COMPANY} ${PRODUCT} ${VERSION}"

; The installer's own version resource (VIProductVersion wants four numbers).
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${COMPANY}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PRODUCT}.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "${PRODUCT}"
    SetOutPath "$INSTDIR"
    File "/oname=${PRODUCT}.exe" "${EXE}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    SetOutPath "${VST3_FOLDER}\Contents\x86_64-win"
    File "${VST3}/Contents/x86_64-win/${PRODUCT}.vst3"
    ; The bundle folder's icon: Explorer reads desktop.ini only in a folder
    ; marked "system" (JUCE's build marks it with attrib +s on Windows).
    SetOutPath "${VST3_FOLDER}"
    File "${VST3}/desktop.ini"
    File "${VST3}/Plugin.ico"
    SetFileAttributes "${VST3_FOLDER}\desktop.ini" HIDDEN|SYSTEM
    SetFileAttributes "${VST3_FOLDER}" SYSTEM

    ; Start-menu entries are created with the working folder they are made from.
    SetOutPath "$INSTDIR"
    CreateDirectory "${START_MENU_FOLDER}"
    CreateShortcut "${START_MENU_FOLDER}\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${WEB_PAGE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    ${GetSize} "${VST3_FOLDER}" "/S=0K" $3 $1 $2
    IntOp $0 $0 + $3
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0 ; in KiB
SectionEnd

Section "Uninstall"
    Delete "$INSTDIR\${PRODUCT}.exe"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    RMDir "$PROGRAMFILES64\${COMPANY}" ; only when no other product of ours is left

    SetFileAttributes "${VST3_FOLDER}" NORMAL
    SetFileAttributes "${VST3_FOLDER}\desktop.ini" NORMAL
    RMDir /r "${VST3_FOLDER}"

    Delete "${START_MENU_FOLDER}\${PRODUCT}.lnk"
    RMDir "${START_MENU_FOLDER}"

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
