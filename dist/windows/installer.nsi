; The Windows installer of Brelvantor, packed by make-installer.sh, which
; defines VERSION (a.b.c.d), OUTFILE, INSTALLER_NAME, INSTALL_FILES and UNINSTALL_FILES (the
; File and Delete lines of what it staged), ICON, PANEL (the finish page's
; picture, 164x314), GUI when the desktop program
; is part of it and SIGN_SCRIPT when the uninstaller is to be signed.
;
; Installs for the current user without administrator rights (the default:
; %LOCALAPPDATA%\Programs\Brelvantor, keys under HKCU) or for all users with
; them (Program Files, keys under HKLM). Silent: /S with /CurrentUser or
; /AllUsers, and /D=FOLDER as the last argument for another folder.

Unicode true
; Debian's default stub is 32-bit; a 64-bit-only Wine cannot run it, and the
; programs are 64-bit anyway.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
; Elevation is asked for only when all users are chosen (see ModePageLeave).
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh

!define PRODUCT "Brelvantor"
!define PUBLISHER "Tolvex SA"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Brelvantor"
!define CLASSES "Software\Classes"
!define UNINSTALLER "uninstall.exe"
!ifdef GUI
  !define MAIN_EXE "brelvantor.exe"
!else
  !define MAIN_EXE "brelvantor-cli.exe"
!endif
; Windows asks for elevation with this code when a program needs it.
!define ERROR_ELEVATION_REQUIRED 740

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; Chosen in .onInit from the installation mode.
InstallDir ""
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails hide
ShowUninstDetails hide

!ifdef SIGN_SCRIPT
  !uninstfinalize 'bash "${SIGN_SCRIPT}" "%1"' = 0
!endif

Var Mode          ; CurrentUser or AllUsers
Var CommandDir    ; the folder given with /D=, which wins over every default
Var IsAdmin       ; 1 when the process runs with administrator rights
Var ModeCurrent   ; the radio buttons of the mode page
Var ModeAll

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${PANEL}"
!define MUI_ABORTWARNING
Page custom ModePage ModePageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!ifdef GUI
  !define MUI_FINISHPAGE_RUN "$INSTDIR\brelvantor.exe"
!endif
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Brelvantor"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Brelvantor Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (C) Tolvex SA"
VIAddVersionKey /LANG=${LANG_ENGLISH} "OriginalFilename" "${INSTALLER_NAME}"

LangString ModeTitle ${LANG_ENGLISH} "Installation for"
LangString ModeTitle ${LANG_GERMAN} "Installation für"
LangString ModeSubtitle ${LANG_ENGLISH} "Choose who may use Brelvantor on this computer."
LangString ModeSubtitle ${LANG_GERMAN} "Wählen Sie, wer Brelvantor auf diesem Computer verwenden darf."
LangString ModeCurrentUser ${LANG_ENGLISH} "Only for &me (no administrator rights needed)"
LangString ModeCurrentUser ${LANG_GERMAN} "Nur für &mich (ohne Administratorrechte)"
LangString ModeAllUsers ${LANG_ENGLISH} "For &all users of this computer (needs administrator rights)"
LangString ModeAllUsers ${LANG_GERMAN} "Für &alle Benutzer dieses Computers (braucht Administratorrechte)"
LangString ProgramRunning ${LANG_ENGLISH} "Brelvantor is still running from $INSTDIR.$\r$\nClose it, then choose Retry."
LangString ProgramRunning ${LANG_GERMAN} "Brelvantor läuft noch aus $INSTDIR.$\r$\nBeenden Sie es und wählen Sie dann Wiederholen."
LangString ProjectType ${LANG_ENGLISH} "Brelvantor project"
LangString ProjectType ${LANG_GERMAN} "Brelvantor-Projekt"
LangString CurveType ${LANG_ENGLISH} "Brelvantor conversion curve"
LangString CurveType ${LANG_GERMAN} "Brelvantor-Umrechnungskurve"

; --- Shared by installer and uninstaller -------------------------------------

!macro CheckAdmin
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "Admin"
    StrCpy $IsAdmin 1
  ${Else}
    StrCpy $IsAdmin 0
  ${EndIf}
!macroend

; The update check starts the installer and then ends the program; the files
; of a program that is still running cannot be replaced or removed.
!macro WaitForProgram UN
  Function ${UN}WaitForProgram
    StrCpy $1 0
    ${DoWhile} ${FileExists} "$INSTDIR\${MAIN_EXE}"
      ClearErrors
      FileOpen $0 "$INSTDIR\${MAIN_EXE}" a
      ${IfNot} ${Errors}
        FileClose $0
        ${Break}
      ${EndIf}
      IntOp $1 $1 + 1
      ${If} $1 >= 60
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(ProgramRunning)" /SD IDCANCEL IDRETRY +2
        Abort
        StrCpy $1 0
      ${EndIf}
      Sleep 500
    ${Loop}
  FunctionEnd
!macroend
!insertmacro WaitForProgram ""
!insertmacro WaitForProgram "un."

; --- Installer ------------------------------------------------------------------

Function .onInit
  StrCpy $CommandDir $INSTDIR
  !insertmacro CheckAdmin
  ; An earlier installation keeps its mode.
  StrCpy $Mode CurrentUser
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ReadRegStr $1 HKCU "${UNINST_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $1 == ""
    StrCpy $Mode AllUsers
  ${EndIf}
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $Mode AllUsers
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $R1
  ${IfNot} ${Errors}
    StrCpy $Mode CurrentUser
  ${EndIf}
  ${If} ${Silent}
  ${AndIf} $Mode == AllUsers
  ${AndIf} $IsAdmin == 0
    ; A silent installation for all users is started with administrator rights.
    SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
    Quit
  ${EndIf}
  Call ApplyMode
FunctionEnd

Function ApplyMode
  ${If} $Mode == AllUsers
    SetShellVarContext all
    StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
  ${Else}
    SetShellVarContext current
    ClearErrors
    GetKnownFolderPath $INSTDIR {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB} ; FOLDERID_UserProgramFiles
    ${If} ${Errors}
    ${OrIf} $INSTDIR == ""
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs"
    ${EndIf}
    StrCpy $INSTDIR "$INSTDIR\${PRODUCT}"
  ${EndIf}
  ; SHCTX is HKLM or HKCU by the shell context set above.
  ReadRegStr $0 SHCTX "${UNINST_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
  ${If} $CommandDir != ""
    StrCpy $INSTDIR $CommandDir
  ${EndIf}
FunctionEnd

Function ModePage
  !insertmacro MUI_HEADER_TEXT "$(ModeTitle)" "$(ModeSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 10u 20u -10u 12u "$(ModeCurrentUser)"
  Pop $ModeCurrent
  ${NSD_CreateRadioButton} 10u 40u -10u 12u "$(ModeAllUsers)"
  Pop $ModeAll
  ${If} $Mode == AllUsers
    ${NSD_Check} $ModeAll
  ${Else}
    ${NSD_Check} $ModeCurrent
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $ModeAll $0
  ${If} $0 == ${BST_CHECKED}
    ${If} $IsAdmin == 0
      ; Started again with administrator rights (Windows asks); this one ends
      ; unless the user refused.
      ClearErrors
      ExecShell "runas" "$EXEPATH" "/AllUsers"
      ${IfNot} ${Errors}
        Quit
      ${EndIf}
      Abort
    ${EndIf}
    StrCpy $Mode AllUsers
  ${Else}
    StrCpy $Mode CurrentUser
  ${EndIf}
  Call ApplyMode
FunctionEnd

; An earlier installation of this mode is removed by its own uninstaller first,
; so that no file of an older version stays behind. It runs in place (_?=),
; else it would copy itself away and return at once.
Function RemovePrevious
  ReadRegStr $0 SHCTX "${UNINST_KEY}" "InstallLocation"
  ${If} $0 == ""
  ${OrIfNot} ${FileExists} "$0\${UNINSTALLER}"
    Return
  ${EndIf}
  DetailPrint "Removing the installation in $0"
  ExecWait '"$0\${UNINSTALLER}" /S /$Mode _?=$0' $1
  Delete "$0\${UNINSTALLER}"
  RMDir "$0"
FunctionEnd

!macro FileType EXT PROGID DESCRIPTION ICON_ID
  WriteRegStr SHCTX "${CLASSES}\${PROGID}" "" "${DESCRIPTION}"
  WriteRegStr SHCTX "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\brelvantor.exe,-${ICON_ID}"
  WriteRegStr SHCTX "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\brelvantor.exe" "%1"'
  WriteRegStr SHCTX "${CLASSES}\${EXT}" "" "${PROGID}"
  WriteRegStr SHCTX "${CLASSES}\${EXT}\OpenWithProgids" "${PROGID}" ""
!macroend

Section "Brelvantor" SecProgram
  SectionIn RO
  Call WaitForProgram
  Call RemovePrevious
  SetOutPath "$INSTDIR"
  !include "${INSTALL_FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  !ifdef GUI
    CreateDirectory "$SMPROGRAMS"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\brelvantor.exe" "" "$INSTDIR\brelvantor.exe" 0
    ; The icon ids are those of the program's resources (brelvantor.rc).
    !insertmacro FileType ".zvh" "Brelvantor.Project" "$(ProjectType)" 11
    !insertmacro FileType ".zvc" "Brelvantor.Curve" "$(CurveType)" 12
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)' ; SHCNE_ASSOCCHANGED
  !endif

  ; "Apps & features"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\${MAIN_EXE},0"
  WriteRegStr SHCTX "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINST_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}" /$Mode'
  WriteRegStr SHCTX "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /$Mode /S'
  WriteRegStr SHCTX "${UNINST_KEY}" "URLInfoAbout" "https://www.tolvex.example/"
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

; --- Uninstaller ----------------------------------------------------------------

Function un.onInit
  !insertmacro CheckAdmin
  StrCpy $Mode ""
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $Mode AllUsers
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $R1
  ${IfNot} ${Errors}
    StrCpy $Mode CurrentUser
  ${EndIf}
  ${If} $Mode == ""
    ; Started without either (from its folder): the installation whose folder it is in.
    ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
      StrCpy $Mode AllUsers
    ${Else}
      StrCpy $Mode CurrentUser
    ${EndIf}
  ${EndIf}
  ${If} $Mode == AllUsers
    ${If} $IsAdmin == 0
      ${If} ${Silent}
        SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
        Quit
      ${EndIf}
      ClearErrors
      ExecShell "runas" "$INSTDIR\${UNINSTALLER}" "/AllUsers"
      Quit
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

; Removes what FileType wrote: the program's file type, and the extension's
; link to it only while it still points to it (another program may have taken
; the extension over since).
!macro UnFileType EXT PROGID
  DeleteRegKey SHCTX "${CLASSES}\${PROGID}"
  ReadRegStr $0 SHCTX "${CLASSES}\${EXT}" ""
  ${If} $0 == "${PROGID}"
    DeleteRegValue SHCTX "${CLASSES}\${EXT}" ""
  ${EndIf}
  DeleteRegValue SHCTX "${CLASSES}\${EXT}\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty SHCTX "${CLASSES}\${EXT}\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "${CLASSES}\${EXT}"
!macroend

; Only what the installer put there goes: the files it installed, one by one,
; and its folders once empty. The settings, projects and curves of the users
; stay, and so does anything else in the folder.
Section "Uninstall"
  Call un.WaitForProgram
  !include "${UNINSTALL_FILES}"
  Delete "$INSTDIR\${UNINSTALLER}"
  ; The program keeps the user's curve library beside itself where it may
  ; write; the folder goes only when no curve is left in it.
  RMDir "$INSTDIR\CustomCurves"
  RMDir "$INSTDIR"

  !ifdef GUI
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    !insertmacro UnFileType ".zvh" "Brelvantor.Project"
    !insertmacro UnFileType ".zvc" "Brelvantor.Curve"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)' ; SHCNE_ASSOCCHANGED
  !endif
  DeleteRegKey SHCTX "${UNINST_KEY}"
SectionEnd
