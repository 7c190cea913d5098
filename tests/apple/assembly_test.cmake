# apple_assemble.cmake on a bundle whose executable loads libb from a package prefix, libb
# loading liba by a name that is a symbolic link, both loading libSystem. codesign is a script
# that logs its arguments; its real checks are the Mac's.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(obj ${WORK}/obj)
set(prefix ${WORK}/prefix/lib)
set(from ${WORK}/QuillmereLauncher.app)
set(to "${WORK}/Quillmere Launcher.app")
file(MAKE_DIRECTORY ${obj} ${prefix} ${from}/Contents/MacOS)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed: ${out} ${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()


# The libraries a Mach-O file names, as one text.
function(names file result)
  run(${OTOOL} -L ${file})
  set(${result} "${output}" PARENT_SCOPE)
endfunction()

file(WRITE ${obj}/a.c "int a_value(void) { return 1; }\n")
file(WRITE ${obj}/b.c "int a_value(void);\nint b_value(void) { return a_value() + 1; }\n")
file(WRITE ${obj}/m.c "int b_value(void);\nint main(void) { return b_value(); }\n")
# What the linker needs of libSystem, as the SDK's text stubs describe it.
file(WRITE ${obj}/libSystem.tbd "--- !tapi-tbd\ntbd-version: 4\ntargets: [ arm64-macos ]\n"
     "install-name: '/usr/lib/libSystem.B.dylib'\ncurrent-version: 1311\nexports:\n"
     "  - targets: [ arm64-macos ]\n    symbols: [ dyld_stub_binder ]\n...\n")
foreach(unit a b m)
  run(${CLANG} --target=arm64-apple-macos13 -c ${obj}/${unit}.c -o ${obj}/${unit}.o)
endforeach()
set(ld ${LD} -arch arm64 -platform_version macos 13.0 13.0)
run(${ld} -dylib -install_name ${prefix}/liba.1.dylib -o ${prefix}/liba.1.2.dylib ${obj}/a.o ${obj}/libSystem.tbd)
file(CREATE_LINK liba.1.2.dylib ${prefix}/liba.1.dylib SYMBOLIC)
run(${ld} -dylib -install_name ${prefix}/libb.dylib -o ${prefix}/libb.dylib ${obj}/b.o ${prefix}/liba.1.dylib ${obj}/libSystem.tbd)
run(${ld} -execute -o ${from}/Contents/MacOS/QuillmereLauncher ${obj}/m.o ${prefix}/libb.dylib ${obj}/libSystem.tbd
    -rpath @executable_path/../Frameworks)
file(WRITE ${from}/Contents/Info.plist "<plist/>\n")
file(WRITE ${WORK}/codesign "#!/bin/sh\necho \"$@\" >> '${WORK}/codesign.log'\n")
file(CHMOD ${WORK}/codesign PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(fw "${to}/Contents/Frameworks")
foreach(identity "" "Developer ID Application: Example (ABCDE12345)")
  file(REMOVE ${WORK}/codesign.log)
  run(${CMAKE_COMMAND} -DFROM=${from} "-DTO=${to}" "-DIDENTITY=${identity}" -DOTOOL=${OTOOL}
      -DINSTALL_NAME_TOOL=${INSTALL_NAME_TOOL} -DCODESIGN=${WORK}/codesign -P ${SCRIPT})

  names("${to}/Contents/MacOS/QuillmereLauncher" exe)
  if(NOT exe MATCHES "\t@rpath/libb.dylib " OR NOT exe MATCHES "\t/usr/lib/libSystem.B.dylib " OR exe MATCHES "prefix")
    message(FATAL_ERROR "The executable loads ${exe}")
  endif()
  names("${fw}/libb.dylib" b)
  if(NOT b MATCHES ":\n\t@rpath/libb.dylib [^\n]*\n\t@rpath/liba.1.dylib ")
    message(FATAL_ERROR "libb is named and loads ${b}")
  endif()
  names("${fw}/liba.1.dylib" a)
  if(NOT a MATCHES ":\n\t@rpath/liba.1.dylib " OR a MATCHES "prefix")
    message(FATAL_ERROR "liba is named and loads ${a}")
  endif()
  if(IS_SYMLINK "${fw}/liba.1.dylib")
    message(FATAL_ERROR "liba was copied as the link, not as the library")
  endif()
  file(GLOB embedded RELATIVE "${fw}" "${fw}/*")
  if(NOT embedded STREQUAL "liba.1.dylib;libb.dylib" OR NOT EXISTS "${to}/Contents/Info.plist")
    message(FATAL_ERROR "Frameworks holds ${embedded}; Info.plist copied: ${to}/Contents/Info.plist")
  endif()
  names(${from}/Contents/MacOS/QuillmereLauncher original)
  if(NOT original MATCHES "${prefix}/libb.dylib")
    message(FATAL_ERROR "The bundle CMake built was changed: ${original}")
  endif()

  # Inside out: the libraries, the bundle, then the launcher's own check of it.
  if(identity)
    set(how "--force --sign ${identity} --options runtime --timestamp")
  else()
    set(how "--force --sign -")
  endif()
  file(READ ${WORK}/codesign.log log)
  set(wanted "${how} ${fw}/libb.dylib\n${how} ${fw}/liba.1.dylib\n${how} ${to}\n--verify --deep --strict ${to}\n")
  if(NOT log STREQUAL wanted)
    message(FATAL_ERROR "codesign was run as\n${log}instead of\n${wanted}")
  endif()
endforeach()
