# The graphics layer's default font, embedded into q_gfx at build time: DejaVu Sans, which may be
# passed on with the program. Debian's fonts-dejavu-core; on a Mac, Homebrew's cask font-dejavu
# in the user's font folder.
if(APPLE)
  set(font_default "$ENV{HOME}/Library/Fonts/DejaVuSans.ttf")
else()
  set(font_default /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
endif()
set(QUILLMERE_DEFAULT_FONT ${font_default} CACHE FILEPATH "TrueType file embedded as the graphics layer's default font")
if(NOT EXISTS "${QUILLMERE_DEFAULT_FONT}")
  message(FATAL_ERROR "The default font ${QUILLMERE_DEFAULT_FONT} does not exist: install DejaVu Sans "
                      "(on a Mac: brew install --cask font-dejavu) or set QUILLMERE_DEFAULT_FONT")
endif()
add_custom_command(
  OUTPUT ${GENERATED_DIR}/default_font.cpp
  COMMAND ${CMAKE_COMMAND} -DINPUT=${QUILLMERE_DEFAULT_FONT} -DOUTPUT=${GENERATED_DIR}/default_font.cpp
          -DNAME=default_font -DNAMESPACE=gfx::embedded -P ${PROJECT_SOURCE_DIR}/cmake/embed_bytes.cmake
  DEPENDS ${QUILLMERE_DEFAULT_FONT} ${PROJECT_SOURCE_DIR}/cmake/embed_bytes.cmake
  COMMENT "Embedding the default font")
target_sources(q_gfx PRIVATE ${GENERATED_DIR}/default_font.cpp)
