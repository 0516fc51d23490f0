# The NSIS installer's settings (cpack -G NSIS), shared by the Windows build
# and the check that compiles the installer script with stand-in files
# (tests/windows/installer). Expects SORVANTA_SOURCE_ROOT.
set(CPACK_GENERATOR NSIS)
set(CPACK_SYSTEM_NAME win64)
# The values below reach the NSIS script as written here.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Sorvanta Wirantu Helper")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Sorvanta Wirantu Helper")
set(CPACK_NSIS_PACKAGE_NAME "Sorvanta Wirantu Helper")
set(CPACK_NSIS_DISPLAY_NAME "Sorvanta Wirantu Helper")
set(CPACK_NSIS_MUI_ICON ${SORVANTA_SOURCE_ROOT}/frontend/favicon.ico)
set(CPACK_NSIS_MUI_UNIICON ${SORVANTA_SOURCE_ROOT}/frontend/favicon.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME sorvanta-wirantu-helper.exe)
# The Start-menu entry (CPack points it at bin/).
set(CPACK_PACKAGE_EXECUTABLES sorvanta-wirantu-helper "Sorvanta Wirantu Helper")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

# The data folder (app.log, sorvanta.conf, riwayat.sqlite), which the program
# never creates: made here, its inherited access removed and given to the
# installing user, the Administrators and SYSTEM alone (the well-known SIDs
# name the groups in every language of Windows). The uninstaller removes
# only what was installed, so the folder with its journal stays.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [=[
  CreateDirectory "C:\Sorvanta\Sorvanta_Wirantu_Helper"
  ReadEnvStr $0 USERNAME
  ReadEnvStr $1 USERDOMAIN
  nsExec::ExecToLog 'icacls "C:\Sorvanta\Sorvanta_Wirantu_Helper" /inheritance:r /grant:r "$1\$0:(OI)(CI)F" "*S-1-5-32-544:(OI)(CI)F" "*S-1-5-18:(OI)(CI)F"'
  Pop $2
  StrCmp $2 "0" +2
    MessageBox MB_OK|MB_ICONEXCLAMATION "Izin folder data C:\Sorvanta\Sorvanta_Wirantu_Helper tidak dapat diatur (icacls: $2)."
]=])
