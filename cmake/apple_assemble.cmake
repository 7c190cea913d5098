# Makes the launcher bundle from the one CMake built, on the Mac at build time:
#   cmake -DFROM=QuillmereLauncher.app "-DTO=Quillmere Launcher.app" [-DIDENTITY=...] -P apple_assemble.cmake
# Every library the executable loads from outside macOS (SDL2 and the other package-manager
# libraries, and what they load in turn) is copied into Contents/Frameworks and loaded by @rpath
# from there, so the bundle runs on a Mac without those packages. Then everything is signed,
# inside out: with IDENTITY (a Developer ID Application identity) and the hardened runtime and a
# timestamp that notarisation asks for, or ad hoc ("-") when IDENTITY is empty.
cmake_minimum_required(VERSION 3.25)
foreach(tool otool install_name_tool codesign)
  string(TOUPPER ${tool} var)
  if(NOT ${var})
    find_program(${var} ${tool} REQUIRED)
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed: ${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# The libraries a Mach-O file names, without the file's own install name.
function(linked_libraries file result)
  run(${OTOOL} -L ${file})
  string(REPLACE "\n" ";" lines "${output}")
  list(POP_FRONT lines)  # "<file>:"
  set(names)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]+([^ \t].*) \\(compatibility version")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${result} "${names}" PARENT_SCOPE)
endfunction()

# Copied with modes kept; extended attributes do not matter, the copy is signed afresh.
file(REMOVE_RECURSE "${TO}")
file(MAKE_DIRECTORY "${TO}")
file(COPY "${FROM}/" DESTINATION "${TO}")
get_filename_component(name "${FROM}" NAME_WE)
set(executable "${TO}/Contents/MacOS/${name}")
set(frameworks "${TO}/Contents/Frameworks")

set(pending "${executable}")
set(embedded)
while(pending)
  list(POP_FRONT pending file)
  linked_libraries("${file}" libraries)
  foreach(library IN LISTS libraries)
    # The system's own libraries and frameworks stay where they are; @-relative names are the
    # ones this step wrote (or the library's own install name).
    if(library MATCHES "^(/usr/lib/|/System/|@)")
      continue()
    endif()
    get_filename_component(leaf "${library}" NAME)
    if(NOT leaf IN_LIST embedded)
      list(APPEND embedded "${leaf}")
      file(MAKE_DIRECTORY "${frameworks}")
      file(COPY_FILE "${library}" "${frameworks}/${leaf}")  # the library, where the name is a link
      file(CHMOD "${frameworks}/${leaf}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
      run(${INSTALL_NAME_TOOL} -id "@rpath/${leaf}" "${frameworks}/${leaf}")
      list(APPEND pending "${frameworks}/${leaf}")
    endif()
    run(${INSTALL_NAME_TOOL} -change "${library}" "@rpath/${leaf}" "${file}")
  endforeach()
endwhile()

if(IDENTITY)
  set(sign ${CODESIGN} --force --sign "${IDENTITY}" --options runtime --timestamp)
else()
  set(sign ${CODESIGN} --force --sign -)
endif()
foreach(leaf IN LISTS embedded)
  run(${sign} "${frameworks}/${leaf}")
endforeach()
run(${sign} "${TO}")
# The check the launcher itself makes of a bundle before it runs one.
run(${CODESIGN} --verify --deep --strict "${TO}")
