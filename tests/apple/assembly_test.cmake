# apple_assemble.cmake on arm64 Mach-O files made here. The bundle's executable loads, from
# package prefixes: libb by path, which loads liba by a name that is a symbolic link; libd, which
# loads libc through @rpath and its own runpath @loader_path/../opt/c/lib, and carries a
# Homebrew runpath of the building machine; libe, which loads libf by @loader_path. All of them
# load libSystem. codesign is a script that logs its arguments; its real checks are the Mac's.
# Then bundles the step must refuse: one with a library that requires macOS 14.0, and one with a
# second program that loads from a prefix (only the final check sees it). Last, the check of a
# stand-alone program on its own, and of the archives linked into one.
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
file(WRITE ${obj}/c.c "int c_value(void) { return 3; }\n")
file(WRITE ${obj}/d.c "int c_value(void);\nint d_value(void) { return c_value() + 1; }\n")
file(WRITE ${obj}/f.c "int f_value(void) { return 6; }\n")
file(WRITE ${obj}/e.c "int f_value(void);\nint e_value(void) { return f_value() - 1; }\n")
file(WRITE ${obj}/g.c "int g_value(void) { return 7; }\n")
file(WRITE ${obj}/m.c "int b_value(void);\nint d_value(void);\nint e_value(void);\n"
     "int main(void) { return b_value() + d_value() + e_value(); }\n")
file(WRITE ${obj}/newer.c "int g_value(void);\nint main(void) { return g_value(); }\n")
file(WRITE ${obj}/alone.c "int main(void) { return 0; }\n")
# What the linker needs of libSystem, as the SDK's text stubs describe it.
file(WRITE ${obj}/libSystem.tbd "--- !tapi-tbd\ntbd-version: 4\ntargets: [ arm64-macos ]\n"
     "install-name: '/usr/lib/libSystem.B.dylib'\ncurrent-version: 1311\nexports:\n"
     "  - targets: [ arm64-macos ]\n    symbols: [ dyld_stub_binder ]\n...\n")
foreach(unit a b c d e f g m newer alone)
  run(${CLANG} --target=arm64-apple-macos13 -c ${obj}/${unit}.c -o ${obj}/${unit}.o)
endforeach()
set(ld ${LD} -arch arm64 -platform_version macos 13.0 13.0)
set(sys ${obj}/libSystem.tbd)
run(${ld} -dylib -install_name ${prefix}/liba.1.dylib -o ${prefix}/liba.1.2.dylib ${obj}/a.o ${sys})
file(CREATE_LINK liba.1.2.dylib ${prefix}/liba.1.dylib SYMBOLIC)
run(${ld} -dylib -install_name ${prefix}/libb.dylib -o ${prefix}/libb.dylib ${obj}/b.o ${prefix}/liba.1.dylib ${sys})
set(keg ${WORK}/prefix/opt/c/lib)
file(MAKE_DIRECTORY ${keg})
run(${ld} -dylib -install_name @rpath/libc.dylib -o ${keg}/libc.dylib ${obj}/c.o ${sys})
run(${ld} -dylib -install_name ${prefix}/libd.dylib -o ${prefix}/libd.dylib ${obj}/d.o ${keg}/libc.dylib ${sys}
    -rpath @loader_path/../opt/c/lib -rpath /opt/homebrew/lib)
run(${ld} -dylib -install_name @loader_path/libf.dylib -o ${prefix}/libf.dylib ${obj}/f.o ${sys})
run(${ld} -dylib -install_name ${prefix}/libe.dylib -o ${prefix}/libe.dylib ${obj}/e.o ${prefix}/libf.dylib ${sys})
run(${ld} -execute -o ${from}/Contents/MacOS/QuillmereLauncher ${obj}/m.o ${prefix}/libb.dylib ${prefix}/libd.dylib
    ${prefix}/libe.dylib ${sys} -rpath @executable_path/../Frameworks)
file(WRITE ${from}/Contents/Info.plist "<plist/>\n")
file(WRITE ${WORK}/codesign "#!/bin/sh\necho \"$@\" >> '${WORK}/codesign.log'\n")
file(CHMOD ${WORK}/codesign PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(step -DOTOOL=${OTOOL} -DINSTALL_NAME_TOOL=${INSTALL_NAME_TOOL} -DCODESIGN=${WORK}/codesign
    -DDEPLOYMENT_TARGET=13.0 -P ${SCRIPT})

set(fw "${to}/Contents/Frameworks")
set(order libb.dylib libd.dylib libe.dylib liba.1.dylib libc.dylib libf.dylib)
foreach(identity "" "Developer ID Application: Example (ABCDE12345)")
  file(REMOVE ${WORK}/codesign.log)
  set(team "")
  if(identity)
    set(team ABCDE12345)
  endif()
  run(${CMAKE_COMMAND} -DFROM=${from} "-DTO=${to}" "-DIDENTITY=${identity}" -DTEAM_ID=${team} ${step})

  # Every library in Frameworks under its own @rpath name, loading the others by @rpath, with
  # no runpath of its own; the executable keeps only the bundle's.
  file(GLOB embedded RELATIVE "${fw}" "${fw}/*")
  list(SORT embedded)
  if(NOT embedded STREQUAL "liba.1.dylib;libb.dylib;libc.dylib;libd.dylib;libe.dylib;libf.dylib"
     OR NOT EXISTS "${to}/Contents/Info.plist")
    message(FATAL_ERROR "Frameworks holds ${embedded}; Info.plist copied: ${to}/Contents/Info.plist")
  endif()
  foreach(pair "libb.dylib|@rpath/liba.1.dylib" "libd.dylib|@rpath/libc.dylib" "libe.dylib|@rpath/libf.dylib"
               "liba.1.dylib|" "libc.dylib|" "libf.dylib|")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 leaf)
    list(GET pair 1 loads)
    names("${fw}/${leaf}" lib)
    if(NOT lib MATCHES ":\n\t@rpath/${leaf} " OR (loads AND NOT lib MATCHES "\n\t${loads} "))
      message(FATAL_ERROR "${leaf} is named and loads ${lib}")
    endif()
    if(IS_SYMLINK "${fw}/${leaf}")
      message(FATAL_ERROR "${leaf} was copied as the link, not as the library")
    endif()
  endforeach()
  names("${to}/Contents/MacOS/QuillmereLauncher" exe)
  foreach(leaf libb.dylib libd.dylib libe.dylib)
    if(NOT exe MATCHES "\t@rpath/${leaf} ")
      message(FATAL_ERROR "The executable loads ${exe}")
    endif()
  endforeach()
  foreach(file "${to}/Contents/MacOS/QuillmereLauncher" ${fw}/libb.dylib ${fw}/libd.dylib ${fw}/libc.dylib
               ${fw}/libe.dylib ${fw}/libf.dylib ${fw}/liba.1.dylib)
    run(${OTOOL} -l "${file}")
    string(REGEX MATCHALL "path [^\n]* \\(offset" rpaths "${output}")
    set(wanted "")
    if(file MATCHES "QuillmereLauncher$")
      set(wanted "path @executable_path/../Frameworks (offset")
    endif()
    if(NOT "${rpaths}" STREQUAL "${wanted}" OR output MATCHES "prefix|/opt/homebrew|@loader_path")
      message(FATAL_ERROR "${file} keeps runpaths or names of the building machine:\n${rpaths}\n${output}")
    endif()
  endforeach()
  names(${from}/Contents/MacOS/QuillmereLauncher original)
  if(NOT original MATCHES "${prefix}/libb.dylib")
    message(FATAL_ERROR "The bundle CMake built was changed: ${original}")
  endif()

  # Inside out: the libraries, the bundle, then the launcher's own check of it, pinned to the
  # team when there is one.
  if(identity)
    set(how "--force --sign ${identity} --options runtime --timestamp")
    set(check "--verify --deep --strict -R=anchor apple generic and certificate leaf[subject.OU] = \"${team}\"")
  else()
    set(how "--force --sign -")
    set(check "--verify --deep --strict")
  endif()
  set(wanted "")
  foreach(leaf IN LISTS order)
    string(APPEND wanted "${how} ${fw}/${leaf}\n")
  endforeach()
  string(APPEND wanted "${how} ${to}\n${check} ${to}\n")
  file(READ ${WORK}/codesign.log log)
  if(NOT log STREQUAL wanted)
    message(FATAL_ERROR "codesign was run as\n${log}instead of\n${wanted}")
  endif()
endforeach()

# Bundles the step refuses, each for its reason, and no signature is made.
set(newer ${WORK}/newer.app)
file(MAKE_DIRECTORY ${newer}/Contents/MacOS)
run(${LD} -arch arm64 -platform_version macos 14.0 14.0 -dylib -install_name ${prefix}/libg.dylib
    -o ${prefix}/libg.dylib ${obj}/g.o ${sys})
run(${ld} -execute -o ${newer}/Contents/MacOS/newer ${obj}/newer.o ${prefix}/libg.dylib ${sys}
    -rpath @executable_path/../Frameworks)
set(helper ${WORK}/helper.app)
file(COPY ${from}/Contents DESTINATION ${helper})
file(RENAME ${helper}/Contents/MacOS/QuillmereLauncher ${helper}/Contents/MacOS/helper)
run(${ld} -execute -o ${helper}/Contents/MacOS/tool ${obj}/newer.o ${prefix}/libg.dylib ${sys})
run(${LD} -arch arm64 -platform_version macos 13.0 13.0 -dylib -install_name ${prefix}/libg.dylib
    -o ${prefix}/libg13.dylib ${obj}/g.o ${sys})
foreach(case "${newer}|libg.dylib requires macOS 14.0, newer than the deployment target 13.0"
             "${helper}|tool loads [^ ]*prefix/lib/libg.dylib, which is neither in the bundle")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 bundle)
  list(GET case 1 reason)
  if(bundle STREQUAL helper)
    file(RENAME ${prefix}/libg13.dylib ${prefix}/libg.dylib)  # found, but not followed from a second program
  endif()
  file(REMOVE ${WORK}/codesign.log)
  execute_process(COMMAND ${CMAKE_COMMAND} -DFROM=${bundle} "-DTO=${WORK}/refused.app" ${step}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " err "${err}")  # CMake wraps its messages
  if(rc EQUAL 0 OR NOT err MATCHES "${reason}" OR EXISTS ${WORK}/codesign.log)
    message(FATAL_ERROR "${bundle} was not refused for its reason (${reason}):\n${out}${err}")
  endif()
endforeach()

# The stand-alone check: a program that loads only libSystem passes, one that loads from a
# package prefix does not.
run(${ld} -execute -o ${WORK}/alone ${obj}/alone.o ${sys})
run(${CMAKE_COMMAND} -DCHECK=${WORK}/alone -DOTOOL=${OTOOL} -DINSTALL_NAME_TOOL=${INSTALL_NAME_TOOL} -P ${SCRIPT})
execute_process(COMMAND ${CMAKE_COMMAND} -DCHECK=${from}/Contents/MacOS/QuillmereLauncher -DOTOOL=${OTOOL}
                        -DINSTALL_NAME_TOOL=${INSTALL_NAME_TOOL} -P ${SCRIPT}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
string(REGEX REPLACE "[ \n]+" " " err "${err}")
if(rc EQUAL 0 OR NOT err MATCHES "loads [^ ]*prefix/lib/libb.dylib, which is neither")
  message(FATAL_ERROR "A program that loads from a prefix passed the stand-alone check:\n${err}")
endif()

# Archives linked into a stand-alone program: one built for macOS 13 passes, one with an object
# built for 14.0 does not.
run(${CLANG} --target=arm64-apple-macos14 -c ${obj}/g.c -o ${obj}/g14.o)
run(${AR} rc ${WORK}/lib13.a ${obj}/a.o ${obj}/c.o)
run(${AR} rc ${WORK}/lib14.a ${obj}/a.o ${obj}/g14.o)
set(check -DCHECK=${WORK}/alone -DOTOOL=${OTOOL} -DINSTALL_NAME_TOOL=${INSTALL_NAME_TOOL} -DDEPLOYMENT_TARGET=13.0)
run(${CMAKE_COMMAND} ${check} -DARCHIVES=${WORK}/lib13.a -P ${SCRIPT})
execute_process(COMMAND ${CMAKE_COMMAND} ${check} "-DARCHIVES=${WORK}/lib13.a;${WORK}/lib14.a" -P ${SCRIPT}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
string(REGEX REPLACE "[ \n]+" " " err "${err}")
if(rc EQUAL 0 OR NOT err MATCHES "lib14.a was built for macOS 14.0, newer than the deployment target 13.0")
  message(FATAL_ERROR "An archive built for macOS 14 passed the stand-alone check:\n${err}")
endif()
