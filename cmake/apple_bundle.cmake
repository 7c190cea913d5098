# The Apple build: the launcher as "Quillmere Launcher.app" for macOS 13 on Apple silicon, with
# the build icon, the libraries it links that macOS lacks in Contents/Frameworks, and signed.
# Architecture and deployment target act on compiler detection, so the macos preset sets them.
if(NOT CMAKE_OSX_ARCHITECTURES STREQUAL "arm64" OR NOT CMAKE_OSX_DEPLOYMENT_TARGET VERSION_EQUAL 13.0)
  message(FATAL_ERROR "The launcher is built for arm64 and macOS 13: configure with the macos preset")
endif()

set(QUILLMERE_CODESIGN_IDENTITY "" CACHE STRING
    "Developer ID Application identity the launcher bundle is signed with; ad-hoc when empty")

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
          "-DIDENTITY=${QUILLMERE_CODESIGN_IDENTITY}" -P ${CMAKE_CURRENT_LIST_DIR}/apple_assemble.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${apple_dir}/launcher_app.stamp
  DEPENDS quillmere-launcher ${build_icon} ${LAUNCHER_INFO_PLIST} ${CMAKE_CURRENT_LIST_DIR}/apple_assemble.cmake
  COMMENT "Assembling and signing Quillmere Launcher.app"
  VERBATIM)
add_custom_target(launcher_app ALL DEPENDS ${apple_dir}/launcher_app.stamp)
