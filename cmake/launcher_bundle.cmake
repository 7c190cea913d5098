# The launcher bundle. Its Info.plist template is compiled into the release tool, which builds the
# development bundles from it; on Apple the build makes the bundle itself (apple_bundle.cmake).
add_custom_command(
  OUTPUT ${GENERATED_DIR}/launcher_info_plist.cpp
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_LIST_DIR}/launcher_info.plist.in
          -DOUTPUT=${GENERATED_DIR}/launcher_info_plist.cpp -DNAME=launcher_info_plist -DNAMESPACE=service::embedded
          -P ${CMAKE_CURRENT_LIST_DIR}/embed_bytes.cmake
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/launcher_info.plist.in ${CMAKE_CURRENT_LIST_DIR}/embed_bytes.cmake
  COMMENT "Embedding the launcher's Info.plist template")
if(TARGET q_service)
  target_sources(q_service PRIVATE ${GENERATED_DIR}/launcher_info_plist.cpp)
endif()

if(APPLE)
  include(${CMAKE_CURRENT_LIST_DIR}/apple_bundle.cmake)
endif()
