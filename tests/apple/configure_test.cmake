# Configures the whole project as the Apple build, from Linux: clang aimed at arm64 macOS 13, a
# sw_vers that answers a macOS version, and empty framework folders where the SDK's would be.
# Checks what CMake generates for the launcher bundle and the stand-alone launcher, and that the
# Apple branch refuses a tree that is not arm64, macOS 13 and gl41, and a release build without
# its settings, its team or a signing identity.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/bin ${WORK}/home/Library/Fonts)
foreach(framework AppKit Foundation CoreServices OpenGL)
  file(MAKE_DIRECTORY ${WORK}/frameworks/${framework}.framework)
endforeach()
# FindOpenGL looks for the framework's gl.h.
file(WRITE ${WORK}/frameworks/OpenGL.framework/Headers/gl.h "")
# The default font where Homebrew's cask puts it, in a home of the test's own.
file(COPY_FILE /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ${WORK}/home/Library/Fonts/DejaVuSans.ttf)
file(WRITE ${WORK}/bin/sw_vers "#!/bin/sh\necho 14.0\n")
file(CHMOD ${WORK}/bin/sw_vers PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(WRITE ${WORK}/darwin.cmake
     "set(CMAKE_SYSTEM_NAME Darwin)\nset(CMAKE_SYSTEM_PROCESSOR arm64)\n"
     "set(CMAKE_C_COMPILER ${CLANG})\nset(CMAKE_CXX_COMPILER ${CLANGXX})\n"
     "set(CMAKE_C_COMPILER_TARGET arm64-apple-macos13)\nset(CMAKE_CXX_COMPILER_TARGET arm64-apple-macos13)\n"
     # Nothing links for macOS here: compiler checks stop at objects.
     "set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)\n")

# Configures a tree with the macos preset's settings and the given changes; rc and output.
function(configure tree)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "PATH=${WORK}/bin:$ENV{PATH}" HOME=${WORK}/home
            ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/${tree} -G Ninja -DCMAKE_MAKE_PROGRAM=${NINJA}
            --toolchain ${WORK}/darwin.cmake -DCMAKE_FRAMEWORK_PATH=${WORK}/frameworks
            -DCMAKE_OSX_ARCHITECTURES=arm64 -DCMAKE_OSX_DEPLOYMENT_TARGET=13.0 -DQUILLMERE_GL=gl41
            -DQUILLMERE_TESTS=OFF -DQUILLMERE_BENCH=OFF -DQUILLMERE_FIGURE_AVX2=OFF ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc ${rc} PARENT_SCOPE)
  set(output "${out}${err}" PARENT_SCOPE)
endfunction()

configure(mac -DQUILLMERE_DEV_KEYS=ON)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The Apple configuration failed:\n${output}")
endif()
set(tree ${WORK}/mac)

# CMake's own Info.plist of the bundle is the template rendered for this build, as the release
# tool renders it.
set(LAUNCHER_BUILD 16)
set(LAUNCHER_BUNDLE_ID com.quillmere.launcher)
set(LAUNCHER_INFO_PLIST ${WORK}/expected.plist)
include(${SOURCE}/cmake/launcher_info_plist.cmake)
file(READ ${tree}/QuillmereLauncher.app/Contents/Info.plist generated)
file(READ ${WORK}/expected.plist expected)
if(NOT generated STREQUAL expected)
  message(FATAL_ERROR "The bundle's Info.plist is\n${generated}")
endif()

file(READ ${tree}/build.ninja ninja)
string(REGEX MATCH "\nbuild QuillmereLauncher.app/Contents/MacOS/QuillmereLauncher:[^\n]*\n(  [^\n]*\n)*" link "${ninja}")
set(wanted
    "build QuillmereLauncher.app/Contents/Resources/Quillmere-16.icns: COPY_OSX_CONTENT"  # the build icon
    "FLAGS = -arch arm64 -mmacosx-version-min=13.0"
    "-Wl,-rpath,@executable_path/../Frameworks"  # where the embedded libraries are
    "-framework -Xlinker AppKit" "-framework -Xlinker Foundation" "-framework -Xlinker CoreServices"
    "-framework -Xlinker OpenGL" "-lobjc"
    "\"-DTO=${tree}/Quillmere Launcher.app\" -DIDENTITY= -DTEAM_ID= -DNOTARY_PROFILE= -DDEPLOYMENT_TARGET=13.0 -P ${SOURCE}/cmake/apple_assemble.cmake")
foreach(piece IN LISTS wanted)
  string(FIND "${ninja}" "${piece}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "build.ninja lacks '${piece}'; the launcher's link:\n${link}")
  endif()
endforeach()
if(NOT link MATCHES "-arch arm64 -mmacosx-version-min=13.0")
  message(FATAL_ERROR "The launcher is not linked for arm64 and macOS 13:\n${link}")
endif()

# Each system compiles its own form of every *_linux.cpp / *_apple.cpp pair, and only that one.
file(GLOB_RECURSE linux_forms RELATIVE ${SOURCE} ${SOURCE}/platform/*_linux.cpp ${SOURCE}/src/*_linux.cpp)
if(NOT linux_forms)
  message(FATAL_ERROR "No *_linux.cpp forms found under platform/ and src/")
endif()
foreach(linux_form IN LISTS linux_forms)
  string(REGEX REPLACE "_linux\\.cpp$" "_apple.cpp" apple_form ${linux_form})
  if(NOT EXISTS ${SOURCE}/${apple_form})
    message(FATAL_ERROR "${linux_form} has no ${apple_form}")
  endif()
  string(FIND "${ninja}" "/${apple_form}.o:" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The Apple build does not compile ${apple_form}")
  endif()
endforeach()
if(ninja MATCHES "_linux\\.cpp\\.o:")
  string(REGEX MATCH "[^ \n]*_linux\\.cpp\\.o:" first "${ninja}")
  message(FATAL_ERROR "The Apple build compiles a Linux form: ${first}")
endif()

# A Mac opens the sign-in page with its own program, and the Mac build is the launcher's alone.
file(READ ${tree}/generated/build_settings.inc settings)
if(NOT settings MATCHES "#define QUILLMERE_BROWSER_COMMAND_VALUE \"/usr/bin/open\"")
  message(FATAL_ERROR "The Apple build's browser command is not /usr/bin/open:\n${settings}")
endif()
if(ninja MATCHES "build (quillmere-service|quillmere-release|quillmere):")
  message(FATAL_ERROR "The Apple build builds the service tools: ${CMAKE_MATCH_1}")
endif()

# The stand-alone launcher links the package libraries' static archives, not their shared ones,
# and is checked after linking.
string(REGEX MATCH "\nbuild QuillmereLauncher-standalone:[^\n]*\n(  [^\n]*\n)*" standalone "${ninja}")
foreach(archive libSDL2.a libfreetype.a libcurl.a libarchive.a libzstd.a libssl.a libcrypto.a)
  string(FIND "${standalone}" "/${archive}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The stand-alone launcher does not link ${archive}:\n${standalone}")
  endif()
endforeach()
if(standalone MATCHES "-lSDL2 |\\.so[ .]|\\.dylib" OR NOT standalone MATCHES "-DCHECK=[^ ]*QuillmereLauncher-standalone")
  message(FATAL_ERROR "The stand-alone launcher links shared libraries or is not checked:\n${standalone}")
endif()

# A release build (no development keys) needs every setting, the team and a signing identity.
set(release -DQUILLMERE_SERVICE_ORIGIN=https://play.example -DQUILLMERE_SIGNIN_ORIGIN=https://signin.example
    -DQUILLMERE_TRUST_ROOT=${tree}/dev-keys/ca.pem -DQUILLMERE_LAUNCHER_BUNDLE_ID=com.example.launcher
    -DQUILLMERE_GAME_BUNDLE_ID=com.example.game)
string(REPEAT ab 32 key)
list(APPEND release -DQUILLMERE_RELEASE_KEY=${key})
set(identity "-DQUILLMERE_CODESIGN_IDENTITY=Developer ID Application: Example (ABCDE12345)")
configure(signed ${release} -DQUILLMERE_TEAM_ID=ABCDE12345 ${identity} -DQUILLMERE_NOTARY_PROFILE=studio)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The release Apple configuration failed:\n${output}")
endif()
file(READ ${WORK}/signed/build.ninja ninja)
string(FIND "${ninja}" "\"-DIDENTITY=Developer ID Application: Example (ABCDE12345)\" -DTEAM_ID=ABCDE12345 -DNOTARY_PROFILE=studio" at)
if(at EQUAL -1)
  message(FATAL_ERROR "The signing identity, team and notary profile do not reach the bundle step")
endif()
if(NOT ninja MATCHES "codesign --force --sign \"Developer ID Application: Example \\(ABCDE12345\\)\" --options runtime --timestamp [^\n]*/QuillmereLauncher-standalone")
  message(FATAL_ERROR "The stand-alone launcher is not signed with the identity")
endif()
file(READ ${WORK}/signed/generated/build_settings.inc settings)
if(NOT settings MATCHES "#define QUILLMERE_TEAM_ID_VALUE \"ABCDE12345\"")
  message(FATAL_ERROR "The team is not compiled in:\n${settings}")
endif()
file(REMOVE_RECURSE ${WORK}/signed)

# Trees the Apple branch refuses, each with the reason it gives.
set(dev -DQUILLMERE_DEV_KEYS=ON)
string(JOIN " " release ${release})
foreach(case "-DCMAKE_OSX_ARCHITECTURES=x86_64 ${dev}|arm64 and macOS 13"
             "-DCMAKE_OSX_DEPLOYMENT_TARGET=12.0 ${dev}|arm64 and macOS 13"
             "-DQUILLMERE_GL=gles3 ${dev}|QUILLMERE_GL[ =a-z]*gl41"
             "|QUILLMERE_SERVICE_ORIGIN is not set"
             "${release}|QUILLMERE_TEAM_ID is not set"
             "${release} -DQUILLMERE_TEAM_ID=abc|QUILLMERE_TEAM_ID must be an Apple Team ID"
             "${release} -DQUILLMERE_TEAM_ID=ABCDE12345|release Apple build is signed")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 setting)
  list(GET case 1 reason)
  separate_arguments(setting)
  configure(refused ${setting})
  if(rc EQUAL 0 OR NOT output MATCHES "${reason}")
    message(FATAL_ERROR "${setting} was not refused for its reason:\n${output}")
  endif()
  file(REMOVE_RECURSE ${WORK}/refused)
endforeach()
