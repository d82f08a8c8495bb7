# Shared build helpers.
#
# sevrin_library(NAME [DEPENDS lib...] [EXCLUDE file...])
#   A static library of every .cpp in the current folder (minus EXCLUDE), or an
#   interface library while the folder holds no source yet.
function(sevrin_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform)
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# sevrin_tests(FOLDER PREFIX [LIBS lib...] [RC file.rc])
#   One test executable and one ctest per FOLDER/*_test.cpp, named
#   PREFIX_<stem>; other .cpp files in FOLDER are fixtures compiled into each.
function(sevrin_tests folder prefix)
  cmake_parse_arguments(ARG "" "" "LIBS;RC" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  file(GLOB all CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(fixtures ${all})
  if(tests)
    list(REMOVE_ITEM fixtures ${tests})
  endif()
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    string(REGEX REPLACE "_test$" "" stem ${stem})
    set(target ${prefix}_${stem})
    add_executable(${target} ${src} ${fixtures} ${ARG_RC})
    target_link_libraries(${target} PRIVATE testkit ${ARG_LIBS} gmock gtest_main)
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  endforeach()
endfunction()
