# Build settings: the values a deployment chooses. The development preset generates its own
# CA, server certificate and signing keys inside the build tree; a release build must name all.
set(QUILLMERE_SERVICE_ORIGIN "" CACHE STRING "Game service origin, https://host[:port]")
set(QUILLMERE_SIGNIN_ORIGIN "" CACHE STRING "Sign-in web site origin, https://host[:port]")
set(QUILLMERE_TRUST_ROOT "" CACHE FILEPATH "PEM file of the one trusted CA certificate")
set(QUILLMERE_RELEASE_KEY "" CACHE STRING "Ed25519 release public key, 64 hex digits")
set(QUILLMERE_CODE_SIGNING_KEY "" CACHE STRING "Ed25519 bundle-signing public key, 64 hex digits")
set(QUILLMERE_LAUNCHER_BUNDLE_ID "" CACHE STRING "Launcher bundle identifier")
set(QUILLMERE_GAME_BUNDLE_ID "" CACHE STRING "Game bundle identifier")
set(QUILLMERE_BROWSER_COMMAND "" CACHE STRING "Program that opens a URL in the browser")
set(QUILLMERE_TEAM_ID "" CACHE STRING "Apple Team ID whose Developer ID certificate signs the launcher and the game (macOS)")
set(QUILLMERE_MIN_REVISION "0" CACHE STRING "Lowest release revision a launcher accepts, even with no cached release (0: no floor)")
set(QUILLMERE_LAUNCHER_BUILD "16" CACHE STRING "Launcher build number (other values only for hand-off tests)")
set(QUILLMERE_DEV_PORT "47810" CACHE STRING "Port of the development game service")

# macOS opens a URL with its own program; the setting is the Linux stand-in's.
if(APPLE AND QUILLMERE_BROWSER_COMMAND STREQUAL "")
  set(QUILLMERE_BROWSER_COMMAND /usr/bin/open)
endif()

set(DEV_KEYS_DIR ${CMAKE_BINARY_DIR}/dev-keys)
if(QUILLMERE_DEV_KEYS)
  include(${CMAKE_CURRENT_LIST_DIR}/dev_keys.cmake)
  # The development browser command: scripts/dev_browser.sh with this tree's certificates, which
  # the browser it opens as root accepts (the launcher hands a browser command only the address).
  set(dev_browser ${CMAKE_BINARY_DIR}/dev-browser)
  get_filename_component(dev_browser_script ${CMAKE_CURRENT_LIST_DIR}/../scripts/dev_browser.sh ABSOLUTE)
  set(dev_browser_text "#!/bin/sh\nexec")
  foreach(word ${dev_browser_script} --trust ${DEV_KEYS_DIR}/ca.pem --trust ${DEV_KEYS_DIR}/server.pem)
    string(REPLACE "'" "'\\''" word "${word}")
    string(APPEND dev_browser_text " '${word}'")
  endforeach()
  string(APPEND dev_browser_text " \"$@\"\n")
  if(EXISTS ${dev_browser})
    file(READ ${dev_browser} dev_browser_old)
  endif()
  if(NOT "${dev_browser_old}" STREQUAL "${dev_browser_text}")
    file(WRITE ${dev_browser} "${dev_browser_text}")
  endif()
  file(CHMOD ${dev_browser} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
  foreach(pair
      "SERVICE_ORIGIN=https://127.0.0.1:${QUILLMERE_DEV_PORT}"
      "SIGNIN_ORIGIN=https://127.0.0.1:${QUILLMERE_DEV_PORT}"
      "TRUST_ROOT=${DEV_KEYS_DIR}/ca.pem"
      "RELEASE_KEY=${DEV_RELEASE_PUBLIC}"
      "CODE_SIGNING_KEY=${DEV_BUNDLE_PUBLIC}"
      "LAUNCHER_BUNDLE_ID=com.quillmere.launcher"
      "GAME_BUNDLE_ID=com.quillmere.game"
      "BROWSER_COMMAND=${dev_browser}")
    string(FIND "${pair}" "=" eq)
    string(SUBSTRING "${pair}" 0 ${eq} key)
    math(EXPR start "${eq} + 1")
    string(SUBSTRING "${pair}" ${start} -1 value)
    if("${QUILLMERE_${key}}" STREQUAL "")
      set(QUILLMERE_${key} "${value}")
    endif()
  endforeach()
endif()

# The bundle seal's key is the Linux stand-in for codesign; on macOS the studio's Team ID takes
# its place (a development build may leave it empty and then checks signatures alone).
set(required SERVICE_ORIGIN SIGNIN_ORIGIN TRUST_ROOT RELEASE_KEY LAUNCHER_BUNDLE_ID GAME_BUNDLE_ID BROWSER_COMMAND)
if(APPLE)
  if(QUILLMERE_CODE_SIGNING_KEY STREQUAL "")
    string(REPEAT 0 64 QUILLMERE_CODE_SIGNING_KEY)
  endif()
  if(NOT QUILLMERE_DEV_KEYS)
    list(APPEND required TEAM_ID)
  endif()
else()
  list(APPEND required CODE_SIGNING_KEY)
endif()
foreach(key ${required})
  if("${QUILLMERE_${key}}" STREQUAL "")
    message(FATAL_ERROR "Build setting QUILLMERE_${key} is not set (a release build must give every setting)")
  endif()
endforeach()
string(LENGTH "${QUILLMERE_TEAM_ID}" len)
if(NOT QUILLMERE_TEAM_ID STREQUAL "" AND (NOT QUILLMERE_TEAM_ID MATCHES "^[A-Z0-9]+$" OR NOT len EQUAL 10))
  message(FATAL_ERROR "QUILLMERE_TEAM_ID must be an Apple Team ID: 10 capital letters and digits")
endif()
foreach(key RELEASE_KEY CODE_SIGNING_KEY)
  if(NOT QUILLMERE_${key} MATCHES "^[0-9a-fA-F]+$")
    message(FATAL_ERROR "QUILLMERE_${key} must be 64 hexadecimal digits")
  endif()
  string(LENGTH "${QUILLMERE_${key}}" len)
  if(NOT len EQUAL 64)
    message(FATAL_ERROR "QUILLMERE_${key} must be 64 hexadecimal digits")
  endif()
endforeach()
if(NOT QUILLMERE_MIN_REVISION MATCHES "^[0-9]+$" OR QUILLMERE_MIN_REVISION MATCHES "^[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]")
  message(FATAL_ERROR "QUILLMERE_MIN_REVISION must be a whole number of at most 19 digits")
endif()
if(NOT QUILLMERE_SERVICE_ORIGIN MATCHES "^https://[^/]+$" OR NOT QUILLMERE_SIGNIN_ORIGIN MATCHES "^https://[^/]+$")
  message(FATAL_ERROR "Origins must be https://host[:port] without a path")
endif()
if(NOT EXISTS "${QUILLMERE_TRUST_ROOT}")
  message(FATAL_ERROR "QUILLMERE_TRUST_ROOT ${QUILLMERE_TRUST_ROOT} does not exist")
endif()
file(READ "${QUILLMERE_TRUST_ROOT}" QUILLMERE_TRUST_ROOT_PEM)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QUILLMERE_TRUST_ROOT}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.inc.in ${GENERATED_DIR}/build_settings.inc @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/dev_paths.hpp.in ${GENERATED_DIR}/dev_paths.hpp @ONLY)

# The settings are compiled in one small library so that a change rebuilds only it.
add_library(q_settings STATIC ${CMAKE_CURRENT_LIST_DIR}/../platform/settings/build_settings.cpp)
target_include_directories(q_settings PUBLIC ${CMAKE_SOURCE_DIR} ${GENERATED_DIR})
