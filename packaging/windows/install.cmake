# Windows: the program in bin/ with its Qt and web-engine runtime beside it
# (windeployqt), the DLLs of the vcpkg libraries and QtKeychain, and the
# compiler's runtime; cpack makes the NSIS installer (nsis.cmake).
install(TARGETS sorvanta-wirantu-helper RUNTIME DESTINATION bin RUNTIME_DEPENDENCY_SET sorvanta_runtime)

# The libraries the program links that are not Qt's (windeployqt brings
# those) nor the system's: libpqxx, libpq, OpenSSL, SQLite, QtKeychain.
set(RUNTIME_DIRECTORIES)
if(DEFINED VCPKG_INSTALLED_DIR)
  list(APPEND RUNTIME_DIRECTORIES ${VCPKG_INSTALLED_DIR}/${VCPKG_TARGET_TRIPLET}/bin)
endif()
if(TARGET Qt6Keychain::Qt6Keychain)
  get_target_property(keychain_dll Qt6Keychain::Qt6Keychain IMPORTED_LOCATION_RELEASE)
  if(keychain_dll)
    get_filename_component(keychain_dir ${keychain_dll} DIRECTORY)
    list(APPEND RUNTIME_DIRECTORIES ${keychain_dir})
  endif()
endif()
install(RUNTIME_DEPENDENCY_SET sorvanta_runtime DESTINATION bin
  DIRECTORIES ${RUNTIME_DIRECTORIES}
  # Qt6Core.dll and its kin, not qt6keychain.dll.
  PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-" "^Qt6[A-Z][A-Za-z]*\\.dll$"
  POST_EXCLUDE_REGEXES "[Ss]ystem32")

# Qt's libraries, plugins and the web engine (QtWebEngineProcess.exe, its
# resources and locales) beside the program.
get_target_property(qmake_location Qt6::qmake IMPORTED_LOCATION)
get_filename_component(qt_bin ${qmake_location} DIRECTORY)
find_program(WINDEPLOYQT windeployqt HINTS ${qt_bin} REQUIRED)
install(CODE "
  execute_process(COMMAND \"${WINDEPLOYQT}\" --release --no-translations --no-system-d3d-compiler --no-opengl-sw
                          --dir \"\${CMAKE_INSTALL_PREFIX}/bin\" \"\${CMAKE_INSTALL_PREFIX}/bin/sorvanta-wirantu-helper.exe\"
                  COMMAND_ERROR_IS_FATAL ANY)
")

# The Visual C++ runtime, for a school computer that lacks it.
set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION bin)
include(InstallRequiredSystemLibraries)

set(SORVANTA_SOURCE_ROOT ${PROJECT_SOURCE_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/nsis.cmake)
