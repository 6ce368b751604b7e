; The setup program of one Windows build. Made by `./build.sh package`:
;   makensis /DARCH=x86_64|i686 /DSTAGE=<folder> /DOUTFILE=<setup.exe> packaging/orvane.nsi
; STAGE holds what is installed, laid out as in the program folder:
; Orvane.exe, Kestrin.exe, orvhelper.dll, reflist.ref, default.det, Lang\
; and Skins\.
; The optional registry entries are the ones the preferences window writes
; (core/registration.cc): the same keys, value names and commands.

Unicode true
SetCompressor /SOLID lzma

!ifndef ARCH
  !error "ARCH is x86_64 or i686"
!endif
!ifndef STAGE
  !error "STAGE is the folder of the files to install"
!endif
!ifndef OUTFILE
  !define OUTFILE "Orvane-setup-${ARCH}.exe"
!endif
!ifndef VERSION
  !define VERSION "1.0"
!endif

!if "${ARCH}" == "x86_64"
  ; A 64-bit setup: it runs where the programs can, and sees the registry
  ; and the Program Files folder the 64-bit programs see.
  Target amd64-unicode
  !define PROGRAM_FILES "$PROGRAMFILES64"
!else if "${ARCH}" == "i686"
  Target x86-unicode
  !define PROGRAM_FILES "$PROGRAMFILES"
!else
  !error "ARCH is x86_64 or i686, not ${ARCH}"
!endif

!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define FOLDER_VERB_KEY "SOFTWARE\Classes\Directory\shell\Scan with Orvane..."
!define DRIVE_VERB_KEY "SOFTWARE\Classes\Drive\shell\Scan with Orvane..."
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvane"

Name "Orvane"
OutFile "${OUTFILE}"
InstallDir "${PROGRAM_FILES}\Orvane"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"
!include "LogicLib.nsh"

!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function un.onInit
  SetShellVarContext all
!if "${ARCH}" == "x86_64"
  SetRegView 64
!endif
FunctionEnd

Section "Orvane and Kestrin (required)" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\Orvane.exe"
  File "${STAGE}\Kestrin.exe"
  File "${STAGE}\orvhelper.dll"
  File "${STAGE}\reflist.ref"
  File "${STAGE}\default.det"
  File /nonfatal "${STAGE}\manual.chm"
  SetOutPath "$INSTDIR\Lang"
  File "${STAGE}\Lang\*.*"
  SetOutPath "$INSTDIR\Skins"
  File /r "${STAGE}\Skins\*.*"
  SetOutPath "$INSTDIR"
  Call WriteStartingSettings

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Orvane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Orvane.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  CreateDirectory "$SMPROGRAMS\Orvane"
  CreateShortcut "$SMPROGRAMS\Orvane\Orvane.lnk" "$INSTDIR\Orvane.exe"
  CreateShortcut "$SMPROGRAMS\Orvane\Kestrin.lnk" "$INSTDIR\Kestrin.exe"
  CreateShortcut "$SMPROGRAMS\Orvane\Uninstall Orvane.lnk" "$INSTDIR\uninstall.exe"
SectionEnd

; The Run key is opened, never created, as the preferences window does.
Section /o "Run Orvane at Windows start up" SecScannerRun
  WriteRegStr HKLM "${RUN_KEY}" "Orvane" '"$INSTDIR\Orvane.exe" +c'
SectionEnd

Section /o "Load Kestrin on Windows start up" SecMonitorRun
  WriteRegStr HKLM "${RUN_KEY}" "Kestrin" '"$INSTDIR\Kestrin.exe"'
SectionEnd

; The folder command ends in a blank, the drive command does not.
Section /o "Scan with Orvane... in the explorer's menu" SecShellVerb
  WriteRegStr HKLM "${FOLDER_VERB_KEY}\Command" "" '"$INSTDIR\Orvane.exe" "%1" "+SD" '
  WriteRegStr HKLM "${DRIVE_VERB_KEY}\Command" "" '"$INSTDIR\Orvane.exe" "%1" "+SD"'
SectionEnd

; A first install gets the settings file the scanner's first start would
; write (core/settings.cc, CreateDefaultSettings): with it in place that
; start reads the autostart values and the explorer verb as this setup left
; them instead of setting its own defaults over the choices made here. An
; existing file (an update over an earlier install) is kept.
Function WriteStartingSettings
  IfFileExists "$INSTDIR\prefs.ini" done
  ${For} $0 0 33
    WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChain" "c$0" "0"
  ${Next}
  ${For} $0 0 40
    WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChainEx" "c$0" "0"
  ${Next}
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChain" "c0" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChain" "c1" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChain" "c4" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChain" "c5" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChain" "c6" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChain" "c11" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChain" "c12" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChain" "c14" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChain" "c26" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChain" "c27" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChain" "c28" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChain" "c29" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChainEx" "c1" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChainEx" "c6" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChainEx" "c11" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChainEx" "c14" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChainEx" "c15" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChainEx" "c23" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChainEx" "c24" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChainEx" "c29" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChainEx" "c35" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "UserPrefChainEx" "c39" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "Custom" "SkipKb" "4096"
  WriteINIStr "$INSTDIR\prefs.ini" "Custom" "KSmode" "1"
  WriteINIStr "$INSTDIR\prefs.ini" "EngineStats" "lastDeepScn" "1"
  CreateDirectory "$INSTDIR\Logs"
  WriteINIStr "$INSTDIR\prefs.ini" "Paths" "logfilepath" "$INSTDIR\Logs"
  WriteINIStr "$INSTDIR\prefs.ini" "Paths" "Reffile" "$INSTDIR\reflist.ref"
  WriteINIStr "$INSTDIR\prefs.ini" "Paths" "langfile" "$INSTDIR\Lang\(English Default).ini"
  StrCpy $0 $WINDIR 2
  WriteINIStr "$INSTDIR\prefs.ini" "Paths" "ScanPaths" "$0"
done:
FunctionEnd

; A silent setup (/S) takes its optional parts from the command line:
; /RunOrvane, /RunKestrin and /ShellVerb select them.
!macro SelectByOption OPTION SECTION
  ClearErrors
  ${GetOptions} $R0 "${OPTION}" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SECTION}
  ${EndIf}
!macroend

Function .onInit
  SetShellVarContext all
!if "${ARCH}" == "x86_64"
  SetRegView 64
!endif
  ${GetParameters} $R0
  !insertmacro SelectByOption "/RunOrvane" ${SecScannerRun}
  !insertmacro SelectByOption "/RunKestrin" ${SecMonitorRun}
  !insertmacro SelectByOption "/ShellVerb" ${SecShellVerb}
FunctionEnd

Section "Uninstall"
  ; Whatever the programs or their preferences registered goes too.
  DeleteRegValue HKLM "${RUN_KEY}" "Orvane"
  DeleteRegValue HKLM "${RUN_KEY}" "Kestrin"
  DeleteRegKey HKLM "${FOLDER_VERB_KEY}"
  DeleteRegKey HKLM "${DRIVE_VERB_KEY}"

  Delete "$SMPROGRAMS\Orvane\Orvane.lnk"
  Delete "$SMPROGRAMS\Orvane\Kestrin.lnk"
  Delete "$SMPROGRAMS\Orvane\Uninstall Orvane.lnk"
  RMDir "$SMPROGRAMS\Orvane"

  Delete "$INSTDIR\Orvane.exe"
  Delete "$INSTDIR\Kestrin.exe"
  Delete "$INSTDIR\orvhelper.dll"
  Delete "$INSTDIR\reflist.ref"
  Delete "$INSTDIR\default.det"
  Delete "$INSTDIR\manual.chm"
  RMDir /r "$INSTDIR\Lang"
  RMDir /r "$INSTDIR\Skins"
  ; What the programs write beside themselves: settings, snapshots, the
  ; monitor's filters and the download cache.
  Delete "$INSTDIR\prefs.ini"
  Delete "$INSTDIR\mp"
  Delete "$INSTDIR\filters"
  RMDir /r "$INSTDIR\Cache"

  ; Quarantine archives and logs (the scanner's first start makes the
  ; log folder "Logs") are the user's: kept unless the user says
  ; otherwise (and always kept by a silent uninstall).
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
    "Delete the quarantine archives and the logs as well?$\r$\n$\r$\nQuarantined objects cannot be restored once their archives are deleted." \
    /SD IDNO IDNO keep_user_files
  RMDir /r "$INSTDIR\Quarantine"
  RMDir /r "$INSTDIR\Logs"
  Delete "$INSTDIR\Orvane-log *.txt"
  Delete "$INSTDIR\Kestrin Event-log *.txt"
keep_user_files:

  Delete "$INSTDIR\uninstall.exe"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  RMDir "$INSTDIR"
SectionEnd
