# The graphics layer's default font (fonts-dejavu-core), embedded into q_gfx at build time.
set(QUILLMERE_DEFAULT_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH
    "TrueType file embedded as the graphics layer's default font")
add_custom_command(
  OUTPUT ${GENERATED_DIR}/default_font.cpp
  COMMAND ${CMAKE_COMMAND} -DINPUT=${QUILLMERE_DEFAULT_FONT} -DOUTPUT=${GENERATED_DIR}/default_font.cpp
          -DNAME=default_font -DNAMESPACE=gfx::embedded -P ${PROJECT_SOURCE_DIR}/cmake/embed_bytes.cmake
  DEPENDS ${QUILLMERE_DEFAULT_FONT} ${PROJECT_SOURCE_DIR}/cmake/embed_bytes.cmake
  COMMENT "Embedding the default font")
target_sources(q_gfx PRIVATE ${GENERATED_DIR}/default_font.cpp)
