# Configures the whole project as the Apple build, from Linux: clang aimed at arm64 macOS 13, a
# sw_vers that answers a macOS version, and empty framework folders where the SDK's would be.
# Checks what CMake generates for the launcher bundle, and that the Apple branch refuses a tree
# that is not arm64, macOS 13 and gl41.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/bin)
foreach(framework AppKit Foundation CoreServices OpenGL)
  file(MAKE_DIRECTORY ${WORK}/frameworks/${framework}.framework)
endforeach()
# FindOpenGL looks for the framework's gl.h.
file(WRITE ${WORK}/frameworks/OpenGL.framework/Headers/gl.h "")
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
    COMMAND ${CMAKE_COMMAND} -E env "PATH=${WORK}/bin:$ENV{PATH}"
            ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/${tree} -G Ninja -DCMAKE_MAKE_PROGRAM=${NINJA}
            --toolchain ${WORK}/darwin.cmake -DCMAKE_FRAMEWORK_PATH=${WORK}/frameworks
            -DCMAKE_OSX_ARCHITECTURES=arm64 -DCMAKE_OSX_DEPLOYMENT_TARGET=13.0 -DQUILLMERE_GL=gl41
            -DQUILLMERE_DEV_KEYS=ON -DQUILLMERE_TESTS=OFF -DQUILLMERE_BENCH=OFF -DQUILLMERE_FIGURE_AVX2=OFF ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc ${rc} PARENT_SCOPE)
  set(output "${out}${err}" PARENT_SCOPE)
endfunction()

configure(mac)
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
    "\"-DTO=${tree}/Quillmere Launcher.app\" -DIDENTITY= -P ${SOURCE}/cmake/apple_assemble.cmake")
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

configure(identity "-DQUILLMERE_CODESIGN_IDENTITY=Developer ID Application: Example (ABCDE12345)")
file(READ ${WORK}/identity/build.ninja ninja)
string(FIND "${ninja}" "\"-DIDENTITY=Developer ID Application: Example (ABCDE12345)\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "The signing identity does not reach the bundle step")
endif()

# Trees the Apple branch refuses, each with the reason it gives.
foreach(case "-DCMAKE_OSX_ARCHITECTURES=x86_64|arm64 and macOS 13" "-DCMAKE_OSX_DEPLOYMENT_TARGET=12.0|arm64 and macOS 13"
             "-DQUILLMERE_GL=gles3|QUILLMERE_GL[ =a-z]*gl41")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 setting)
  list(GET case 1 reason)
  configure(refused ${setting})
  if(rc EQUAL 0 OR NOT output MATCHES "${reason}")
    message(FATAL_ERROR "${setting} was not refused for its reason:\n${output}")
  endif()
  file(REMOVE_RECURSE ${WORK}/refused)
endforeach()
