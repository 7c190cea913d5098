# The launcher bundle's Info.plist from launcher_info.plist.in, the one template the Apple build
# and the release tool's development bundles share. Included with the variables set, or run as
#   cmake -DLAUNCHER_BUILD=16 -DLAUNCHER_BUNDLE_ID=com.example.launcher -DLAUNCHER_INFO_PLIST=out -P this
# The release tool fills the same two placeholders; the identifier rule is the same there.
if(NOT LAUNCHER_BUILD MATCHES "^[0-9]+$")
  message(FATAL_ERROR "The launcher build must be a decimal number, not '${LAUNCHER_BUILD}'")
endif()
if(NOT LAUNCHER_BUNDLE_ID MATCHES "^[A-Za-z0-9.-]+$")
  message(FATAL_ERROR "A bundle identifier holds only letters, digits, '-' and '.', not '${LAUNCHER_BUNDLE_ID}'")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/launcher_info.plist.in ${LAUNCHER_INFO_PLIST} @ONLY)
