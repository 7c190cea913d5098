# Type-checks every *_apple.cpp with clang aimed at arm64 macOS 13 (-fsyntax-only): the C++
# library is libc++'s headers, and the system's declarations are our own (sdk/include, written
# from Apple's manual pages, only what those files use), so a name macOS does not have or a
# wrong argument list fails here as it would on the Mac. The locale half of the C library is not
# among them: libc++ is told it has none, which leaves the streams out of this check (the libc++
# build checks those) and not one system call.
#   cmake -DCLANGXX=clang++ -DLIBCXX=<libc++ include dir> -DSOURCE=<tree> -DGENERATED=<dir> -P type_check.cmake
cmake_minimum_required(VERSION 3.25)
set(sdk ${CMAKE_CURRENT_LIST_DIR}/sdk/include)
set(check ${CLANGXX} --target=arm64-apple-macos13 -std=c++2b -fsyntax-only -Wall -Wextra -Werror
    -D_LIBCPP_HAS_NO_LOCALIZATION -nostdlibinc -isystem ${LIBCXX} -isystem ${sdk}
    -I${SOURCE} -I${SOURCE}/src -I${GENERATED})

file(GLOB_RECURSE forms ${SOURCE}/platform/*_apple.cpp ${SOURCE}/src/*_apple.cpp ${SOURCE}/quillmere/*_apple.cpp)
if(NOT forms)
  message(FATAL_ERROR "No *_apple.cpp files under ${SOURCE}")
endif()
set(failed "")
foreach(form IN LISTS forms)
  execute_process(COMMAND ${check} ${form} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(APPEND failed "${form}:\n${out}${err}\n")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "Not valid for macOS 13 by its manual pages:\n${failed}")
endif()

# What Linux has and macOS lacks, and a wrong argument list: each must fail, or the declarations
# are too loose to tell.
set(work ${CMAKE_CURRENT_BINARY_DIR}/type_check_controls)
file(MAKE_DIRECTORY ${work})
set(head "#include <copyfile.h>\n#include <fcntl.h>\n#include <stdio.h>\n#include <sys/socket.h>\n#include <unistd.h>\nint f() { ")
file(WRITE ${work}/control_0.cpp "${head}return ::renamex_np(\"a\", \"b\", RENAME_SWAP); }\n")
execute_process(COMMAND ${check} ${work}/control_0.cpp RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The controls' frame does not compile:\n${out}${err}")
endif()
set(n 0)
foreach(body "int e[2]; return ::pipe2(e, O_CLOEXEC);"
             "return ::sync_file_range(0, 0, 0, 0);"
             "return ::accept4(0, nullptr, nullptr, 0);"
             "return static_cast<int>(::send(0, \"\", 0, MSG_NOSIGNAL));"
             "return ::renameat2(AT_FDCWD, \"a\", AT_FDCWD, \"b\", 0);"
             "return ::fdatasync(0);"
             "return ::fcopyfile(0, 1, nullptr, COPYFILE_DATA, 0);"
             "return ::renamex_np(\"a\", \"b\");")
  math(EXPR n "${n} + 1")
  file(WRITE ${work}/control_${n}.cpp "${head}${body} }\n")
  execute_process(COMMAND ${check} ${work}/control_${n}.cpp RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    message(FATAL_ERROR "The macOS declarations accept what macOS does not have: ${body}")
  endif()
endforeach()
