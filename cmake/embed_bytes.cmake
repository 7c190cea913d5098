# Turns a file into a C++ byte array: cmake -DINPUT=file -DOUTPUT=out.cpp -DNAME=symbol
# -DNAMESPACE=ns -P embed_bytes.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT}
  "// Generated at build time from ${INPUT}.\n"
  "#include <cstddef>\n#include <cstdint>\n"
  "namespace ${NAMESPACE} {\n"
  "extern const std::uint8_t ${NAME}[];\nextern const std::size_t ${NAME}_size;\n"
  "const std::uint8_t ${NAME}[] = {${bytes}};\n"
  "const std::size_t ${NAME}_size = ${size};\n"
  "}\n")
