# Platform code sits in files of its own: a name ending in Posix.cpp is built
# everywhere but Windows, one ending in Win32.cpp only on Windows, so logic
# files stay free of platform conditionals.
function(brelvantor_platform_filter var)
  if(WIN32)
    list(FILTER ${var} EXCLUDE REGEX "Posix(_test|Test)?\\.cpp$")
  else()
    list(FILTER ${var} EXCLUDE REGEX "Win32(_test|Test)?\\.cpp$")
  endif()
  set(${var} ${${var}} PARENT_SCOPE)
endfunction()

# Each folder of core/ is a static library of its own (core_<folder>), so that a
# module under construction cannot break the build of the modules below it.
function(brelvantor_core_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  brelvantor_platform_filter(srcs)
  if(srcs)
    add_library(core_${name} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(core_${name} INTERFACE)  # a module whose sources have not arrived yet
    set(scope INTERFACE)
  endif()
  target_include_directories(core_${name} ${scope} ${PROJECT_SOURCE_DIR}/core ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(core_${name} ${scope} ${ARG_DEPS})
endfunction()

# One test program per core module: tests/core/<name>/*.cpp, every case a CTest test.
function(brelvantor_module_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/core/${name}/*.cpp)
  brelvantor_platform_filter(srcs)
  if(NOT srcs OR BRELVANTOR_FUZZ)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE core_${name} ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Windows test programs run under Wine, which shows the Linux file system as
  # drive Z:; with the drive the paths they build compare equal to the ones
  # the program makes absolute.
  set(source_dir ${PROJECT_SOURCE_DIR})
  set(binary_dir ${PROJECT_BINARY_DIR})
  if(WIN32)
    set(source_dir "Z:${PROJECT_SOURCE_DIR}")
    set(binary_dir "Z:${PROJECT_BINARY_DIR}")
  endif()
  target_compile_definitions(test_${name} PRIVATE
    BRELVANTOR_SOURCE_DIR="${source_dir}"
    BRELVANTOR_BINARY_DIR="${binary_dir}")
  gtest_discover_tests(test_${name}
    PROPERTIES ENVIRONMENT "BRELVANTOR_SOURCE_DIR=${source_dir}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# A program the build itself runs (a generator) is built for the build machine,
# also when the project is cross-compiled. Sets <name>_COMMAND to what custom
# commands run and depend on.
function(brelvantor_host_tool name source)
  if(NOT CMAKE_CROSSCOMPILING)
    add_executable(${name} ${source})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)
    set(${name}_COMMAND ${name} PARENT_SCOPE)
    return()
  endif()
  find_program(BRELVANTOR_HOST_CXX NAMES g++ c++ REQUIRED)
  set(program ${PROJECT_BINARY_DIR}/tools/${name})
  add_custom_command(OUTPUT ${program}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/tools
    COMMAND ${BRELVANTOR_HOST_CXX} -std=c++20 -O2 -o ${program} ${source}
    DEPENDS ${source}
    COMMENT "Building ${name} for the build machine"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${program})
  set(${name}_COMMAND ${program} PARENT_SCOPE)
endfunction()
