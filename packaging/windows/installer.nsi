; The Windows installer of Morvane Controller: the VST 2.4 plugin into a folder the user chooses
; (remembered for the next install), the CLAP plugin into the folder CLAP hosts search
; (Common Files\CLAP), the application with a Start-menu shortcut, and an
; uninstaller registered under Add/Remove Programs.
; scripts/package-win.sh builds it: makensis -DVERSION=... -DDIST=... -DICON=... -DOUTFILE=...
Target amd64-unicode

!include MUI2.nsh
!include LogicLib.nsh
!include Sections.nsh
!include WordFunc.nsh
!include FileFunc.nsh

!define PRODUCT "Morvane Controller"
!define PUBLISHER "Brackenmoor"
!define PRODUCT_KEY "Software\Brackenmoor\Morvane Controller"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\MorvaneController"
!define APP_FOLDER "$PROGRAMFILES64\Morvane Controller"
!define PLUGIN_FILE "MorvaneController.dll"
!define APP_FILE "MorvaneController.exe"
!define CLAP_FOLDER "$COMMONFILES64\CLAP"
!define CLAP_FILE "MorvaneController.clap"
!define SHORTCUT "$SMPROGRAMS\Morvane Controller.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; The folder page chooses the VST plugin folder; the application has a fixed folder.
InstallDir "$PROGRAMFILES64\VSTPlugins"
InstallDirRegKey HKLM "${PRODUCT_KEY}" "VstPluginFolder"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (C) 2019 Brackenmoor. All rights reserved."

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_SMALLDESC
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipFolderPageWithoutPlugin
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup will install the VST 2.4 plugin into the folder below. Choose the folder where your music host looks for VST plugins."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST plugin folder"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Deletes the plugin from the folder $R0 and then the folders up to $R1, the highest one the
; installer created for it ("" for none), as far as they are empty.
!macro RemovePluginAndCreatedFolders
  Delete "$R0\${PLUGIN_FILE}"
  ${If} $R1 != ""
    ${Do}
      RMDir "$R0"
      ${If} $R0 == $R1
        ${Break}
      ${EndIf}
      ${GetParent} "$R0" $R0
    ${LoopUntil} $R0 == ""
  ${EndIf}
!macroend

Section "VST 2.4 plugin" SectionPlugin
  ReadRegStr $R0 HKLM "${PRODUCT_KEY}" "VstPluginFolder"
  ${If} $R0 != $INSTDIR
    ; An update into another folder moves the plugin: hosts would otherwise find it twice.
    ${If} $R0 != ""
      ReadRegStr $R1 HKLM "${PRODUCT_KEY}" "CreatedFolder"
      !insertmacro RemovePluginAndCreatedFolders
    ${EndIf}
    Call FindHighestMissingFolder
    WriteRegStr HKLM "${PRODUCT_KEY}" "CreatedFolder" $R1
  ${EndIf}
  SetOutPath "$INSTDIR"
  File "${DIST}/${PLUGIN_FILE}"
  WriteRegStr HKLM "${PRODUCT_KEY}" "VstPluginFolder" "$INSTDIR"
SectionEnd

Section "CLAP plugin" SectionClap
  ; The folder is every CLAP host's: the uninstaller removes it only when this installer made it.
  ${IfNot} ${FileExists} "${CLAP_FOLDER}\*.*"
    WriteRegDWORD HKLM "${PRODUCT_KEY}" "CreatedClapFolder" 1
  ${EndIf}
  SetOutPath "${CLAP_FOLDER}"
  File "${DIST}/windows/${CLAP_FILE}"
SectionEnd

Section "Application (Start menu)" SectionApplication
  SetOutPath "${APP_FOLDER}"
  File "${DIST}/${APP_FILE}"
  CreateShortcut "${SHORTCUT}" "${APP_FOLDER}\${APP_FILE}" "" "${APP_FOLDER}\${APP_FILE}" 0
SectionEnd

Section "-Uninstaller"
  SetOutPath "${APP_FOLDER}"
  WriteUninstaller "${APP_FOLDER}\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "${APP_FOLDER}\Uninstall.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "${APP_FOLDER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"${APP_FOLDER}\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"${APP_FOLDER}\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  Call WriteEstimatedSize
SectionEnd

LangString DESC_SectionPlugin ${LANG_ENGLISH} "The plugin for VST 2.4 hosts, into the folder of your choice."
LangString DESC_SectionClap ${LANG_ENGLISH} "The plugin for CLAP hosts, which can automate its settings and keep them in the project."
LangString DESC_SectionApplication ${LANG_ENGLISH} "The panel as an application of its own, with a Start menu shortcut."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPlugin} $(DESC_SectionPlugin)
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionClap} $(DESC_SectionClap)
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionApplication} $(DESC_SectionApplication)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  SetShellVarContext all
  ; A newer installed version is never replaced by an older one.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $0 != ""
    ${VersionCompare} "$0" "${VERSION}" $1
    ${If} $1 == 1
      MessageBox MB_ICONSTOP "${PRODUCT} $0 is installed, a newer version than ${VERSION}. Uninstall it first to install this one." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function SkipFolderPageWithoutPlugin
  ${IfNot} ${SectionIsSelected} ${SectionPlugin}
    Abort
  ${EndIf}
FunctionEnd

; $R1: the highest folder of $INSTDIR that is not there yet, or "" when $INSTDIR is.
Function FindHighestMissingFolder
  StrCpy $R1 ""
  StrCpy $R2 $INSTDIR
  ${DoUntil} ${FileExists} "$R2\*.*"
    StrCpy $R1 $R2
    ${GetParent} "$R2" $R2
  ${LoopUntil} $R2 == ""
FunctionEnd

; Counts each component whose file is in place, also one kept from an earlier install.
Function WriteEstimatedSize
  StrCpy $0 0
  ReadRegStr $1 HKLM "${PRODUCT_KEY}" "VstPluginFolder"
  ${If} ${FileExists} "$1\${PLUGIN_FILE}"
    SectionGetSize ${SectionPlugin} $2
    IntOp $0 $0 + $2
  ${EndIf}
  ${If} ${FileExists} "${CLAP_FOLDER}\${CLAP_FILE}"
    SectionGetSize ${SectionClap} $2
    IntOp $0 $0 + $2
  ${EndIf}
  ${If} ${FileExists} "${APP_FOLDER}\${APP_FILE}"
    SectionGetSize ${SectionApplication} $2
    IntOp $0 $0 + $2
  ${EndIf}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

; Removes the files the installer puts in place and its keys; the user's settings files
; (GuiScale.ini, Application.ini under %LOCALAPPDATA%) stay.
Section "Uninstall"
  ReadRegStr $R0 HKLM "${PRODUCT_KEY}" "VstPluginFolder"
  ReadRegStr $R1 HKLM "${PRODUCT_KEY}" "CreatedFolder"
  ${If} $R0 != ""
    !insertmacro RemovePluginAndCreatedFolders
  ${EndIf}
  Delete "${CLAP_FOLDER}\${CLAP_FILE}"
  ReadRegDWORD $R2 HKLM "${PRODUCT_KEY}" "CreatedClapFolder"
  ${If} $R2 == 1
    RMDir "${CLAP_FOLDER}"
  ${EndIf}
  Delete "${SHORTCUT}"
  Delete "${APP_FOLDER}\${APP_FILE}"
  Delete "${APP_FOLDER}\Uninstall.exe"
  RMDir "${APP_FOLDER}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${PRODUCT_KEY}"
  DeleteRegKey /ifempty HKLM "Software\Brackenmoor"
SectionEnd
