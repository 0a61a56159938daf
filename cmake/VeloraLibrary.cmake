# velora_library(NAME <target> DEPS <libs...>)
# Builds every .cpp/.h below the calling folder into one static library.
# Sources are globbed so that a new file needs no edit here.
function(velora_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${ARG_NAME} STATIC ${_src})
  # Re-run moc when the globbed file list changes; otherwise a header that arrives with
  # a new Q_OBJECT class is not scanned in an incremental Ninja build.
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_sources.txt CONTENT "${_src}")
  set_property(TARGET ${ARG_NAME} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_sources.txt)
  # Headers are included by their path below src/: "platform/db/FbConnection.h".
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
endfunction()

# velora_test(NAME <binary> DEPS <libs...>)
# One GoogleTest binary per library; every test is registered with CTest on its own
# so that ctest -j runs them in parallel.
function(velora_test)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _src)
    return()
  endif()
  add_executable(${ARG_NAME} ${_src})
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_sources.txt CONTENT "${_src}")
  set_property(TARGET ${ARG_NAME} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_sources.txt)
  target_link_libraries(${ARG_NAME} PRIVATE velora_testsupport ${ARG_DEPS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
