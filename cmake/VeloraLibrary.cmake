# Ninja's automoc step knows only the headers it saw last time, so a header that
# arrives through the glob with a new Q_OBJECT class would never be run through moc
# in an incremental build. When the file list changes, drop automoc's stamp.
function(velora_rerun_moc_on_new_files target files)
  set(_list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(_old "")
  if(EXISTS ${_list_file})
    file(READ ${_list_file} _old)
  endif()
  if(NOT _old STREQUAL "${files}")
    file(WRITE ${_list_file} "${files}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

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
  velora_rerun_moc_on_new_files(${ARG_NAME} "${_src}")
  # Headers are included by their path below src/: "platform/db/FbConnection.h". Each
  # library's include folder holds only a link to its own source folder, and a library
  # sees the folders of the libraries it links: itself and the layers below. A header of
  # a library across or above is not found, so the build fails where the layer rule would.
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(_include ${CMAKE_BINARY_DIR}/include/${_folder})
  file(MAKE_DIRECTORY ${_include})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${_include}/${_folder} SYMBOLIC)
  target_include_directories(${ARG_NAME} PUBLIC ${_include})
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
  velora_rerun_moc_on_new_files(${ARG_NAME} "${_src}")
  target_link_libraries(${ARG_NAME} PRIVATE velora_testsupport ${ARG_DEPS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
