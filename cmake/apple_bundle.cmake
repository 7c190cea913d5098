# The Apple build: the launcher as "Quillmere Launcher.app" for macOS 13 on Apple silicon, with
# the build icon, the libraries it links that macOS lacks in Contents/Frameworks, and signed.
# Architecture and deployment target act on compiler detection, so the macos preset sets them.
if(NOT CMAKE_OSX_ARCHITECTURES STREQUAL "arm64" OR NOT CMAKE_OSX_DEPLOYMENT_TARGET VERSION_EQUAL 13.0)
  message(FATAL_ERROR "The launcher is built for arm64 and macOS 13: configure with the macos preset")
endif()

set(QUILLMERE_CODESIGN_IDENTITY "" CACHE STRING
    "Developer ID Application identity the launcher bundle is signed with; ad hoc when empty (development builds only)")
set(QUILLMERE_NOTARY_PROFILE "" CACHE STRING
    "notarytool keychain profile: when set, the bundle is notarised, stapled and assessed with spctl")
# A player's Mac runs only what the studio signed: an ad hoc signature is for development.
if(NOT QUILLMERE_DEV_KEYS AND QUILLMERE_CODESIGN_IDENTITY STREQUAL "")
  message(FATAL_ERROR "A release Apple build is signed: set QUILLMERE_CODESIGN_IDENTITY to the team's "
                      "\"Developer ID Application: ... (${QUILLMERE_TEAM_ID})\" identity")
endif()

find_library(APPKIT_FRAMEWORK AppKit REQUIRED)
find_library(FOUNDATION_FRAMEWORK Foundation REQUIRED)
find_library(CORESERVICES_FRAMEWORK CoreServices REQUIRED)
# refresh_icon sends AppKit and Foundation messages through the Objective-C runtime.
target_link_libraries(q_icon PUBLIC ${APPKIT_FRAMEWORK} ${FOUNDATION_FRAMEWORK} objc)
target_link_libraries(q_updates PUBLIC ${CORESERVICES_FRAMEWORK})

set(apple_dir ${CMAKE_BINARY_DIR}/apple)
set(LAUNCHER_BUILD ${QUILLMERE_LAUNCHER_BUILD})
set(LAUNCHER_BUNDLE_ID ${QUILLMERE_LAUNCHER_BUNDLE_ID})
set(LAUNCHER_INFO_PLIST ${apple_dir}/Info.plist)
include(${CMAKE_CURRENT_LIST_DIR}/launcher_info_plist.cmake)

# The generator's icon file under the build's own name: a bundle of another build is told apart by it.
set(build_icon ${apple_dir}/Quillmere-${QUILLMERE_LAUNCHER_BUILD}.icns)
add_custom_command(
  OUTPUT ${build_icon}
  COMMAND ${CMAKE_COMMAND} -E copy ${GENERATED_DIR}/Quillmere.icns ${build_icon}
  DEPENDS ${GENERATED_DIR}/Quillmere.icns
  COMMENT "The launcher's build icon")
target_sources(quillmere-launcher PRIVATE ${build_icon})
set_source_files_properties(${build_icon} PROPERTIES MACOSX_PACKAGE_LOCATION Resources)

# CMake names a bundle after its executable; this one is "QuillmereLauncher.app", and the step
# below makes "Quillmere Launcher.app" from it.
set_target_properties(quillmere-launcher PROPERTIES
  MACOSX_BUNDLE TRUE
  OUTPUT_NAME QuillmereLauncher
  MACOSX_BUNDLE_INFO_PLIST ${LAUNCHER_INFO_PLIST}
  BUILD_WITH_INSTALL_RPATH TRUE
  INSTALL_RPATH "@executable_path/../Frameworks")

set(launcher_app "${CMAKE_BINARY_DIR}/Quillmere Launcher.app")
add_custom_command(
  OUTPUT ${apple_dir}/launcher_app.stamp
  COMMAND ${CMAKE_COMMAND} "-DFROM=$<TARGET_BUNDLE_DIR:quillmere-launcher>" "-DTO=${launcher_app}"
          "-DIDENTITY=${QUILLMERE_CODESIGN_IDENTITY}" -DTEAM_ID=${QUILLMERE_TEAM_ID}
          -DNOTARY_PROFILE=${QUILLMERE_NOTARY_PROFILE} -DDEPLOYMENT_TARGET=${CMAKE_OSX_DEPLOYMENT_TARGET}
          -P ${CMAKE_CURRENT_LIST_DIR}/apple_assemble.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${apple_dir}/launcher_app.stamp
  DEPENDS quillmere-launcher ${build_icon} ${LAUNCHER_INFO_PLIST} ${CMAKE_CURRENT_LIST_DIR}/apple_assemble.cmake
  COMMENT "Assembling and signing Quillmere Launcher.app"
  VERBATIM)
add_custom_target(launcher_app ALL DEPENDS ${apple_dir}/launcher_app.stamp)

# The stand-alone launcher (the release's `launcher` artifact), which runs from the install root
# where no Frameworks folder is: the same program with every library macOS lacks linked in from
# its static archive (pkg-config's static list; what has none there must be the system's). Its
# check after linking: it loads nothing but /usr/lib and /System, and no archive in it was built
# for a newer macOS than the deployment target.
set(static_links)
set(static_archives)
foreach(pkg SDL2 FREETYPE FONTCONFIG PNG CURL ARCHIVE PLIST ZSTD)
  foreach(lib IN LISTS ${pkg}_STATIC_LIBRARIES)
    unset(archive)
    foreach(dir IN LISTS ${pkg}_STATIC_LIBRARY_DIRS)
      if(EXISTS ${dir}/lib${lib}.a)
        set(archive ${dir}/lib${lib}.a)
        break()
      endif()
    endforeach()
    if(archive)
      list(APPEND static_archives ${archive})
    else()
      list(APPEND static_links -l${lib})
    endif()
  endforeach()
  list(APPEND static_links ${${pkg}_STATIC_LDFLAGS_OTHER})
endforeach()
get_filename_component(openssl_dir ${OPENSSL_SSL_LIBRARY} DIRECTORY)
list(APPEND static_archives ${openssl_dir}/libssl.a ${openssl_dir}/libcrypto.a)
list(REMOVE_DUPLICATES static_archives)
list(REMOVE_DUPLICATES static_links)

add_executable(quillmere-launcher-standalone ${PROJECT_SOURCE_DIR}/src/main/launcher_main.cpp)
target_link_libraries(quillmere-launcher-standalone PRIVATE quill_flags)
# The modules' own archives by file, so that their package libraries are not linked as well.
get_property(modules GLOBAL PROPERTY QUILL_MODULES)
foreach(m IN LISTS modules ITEMS q_art q_settings)
  if(TARGET ${m})
    target_link_libraries(quillmere-launcher-standalone PRIVATE $<TARGET_FILE:${m}>)
    add_dependencies(quillmere-launcher-standalone ${m})
  endif()
endforeach()
target_link_libraries(quillmere-launcher-standalone PRIVATE ${static_archives} ${static_links}
  ${APPKIT_FRAMEWORK} ${FOUNDATION_FRAMEWORK} ${CORESERVICES_FRAMEWORK} objc q_gl)
set_target_properties(quillmere-launcher-standalone PROPERTIES OUTPUT_NAME QuillmereLauncher-standalone)
# Signed as the bundle is (the linker's ad hoc signature when there is no identity).
set(sign_standalone ${CMAKE_COMMAND} -E true)
if(QUILLMERE_CODESIGN_IDENTITY)
  set(sign_standalone codesign --force --sign ${QUILLMERE_CODESIGN_IDENTITY} --options runtime --timestamp
      $<TARGET_FILE:quillmere-launcher-standalone>)
endif()
add_custom_command(TARGET quillmere-launcher-standalone POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DCHECK=$<TARGET_FILE:quillmere-launcher-standalone> "-DARCHIVES=${static_archives}"
          -DDEPLOYMENT_TARGET=${CMAKE_OSX_DEPLOYMENT_TARGET} -P ${CMAKE_CURRENT_LIST_DIR}/apple_assemble.cmake
  COMMAND ${sign_standalone}
  COMMENT "Checking that the stand-alone launcher loads only the system's libraries, and signing it"
  VERBATIM)
