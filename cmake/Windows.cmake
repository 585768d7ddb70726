# The cross build for Windows (cmake/toolchain-mingw64.cmake): the libraries
# Debian does not ship for mingw, the Wine prefix the tests run in, and the
# Linux simulator the end-to-end tests drive.

# libcurl, GoogleTest and the like, built from Debian's sources once and kept in
# a cache outside the build tree; the script returns at once when they are there.
execute_process(
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/build-mingw-deps.sh --prefixes
  OUTPUT_VARIABLE brelvantor_mingw_prefixes
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE brelvantor_mingw_deps_result)
if(NOT brelvantor_mingw_deps_result EQUAL 0)
  message(FATAL_ERROR "scripts/build-mingw-deps.sh failed (${brelvantor_mingw_deps_result})")
endif()
string(REPLACE "\n" ";" brelvantor_mingw_prefixes "${brelvantor_mingw_prefixes}")
list(APPEND CMAKE_FIND_ROOT_PATH ${brelvantor_mingw_prefixes})
# A package found earlier in a cache folder of an older version (or recipe) is
# looked up again, in the current one.
list(GET brelvantor_mingw_prefixes 0 brelvantor_mingw_cache)
get_filename_component(brelvantor_mingw_cache ${brelvantor_mingw_cache} DIRECTORY)
get_cmake_property(brelvantor_cached CACHE_VARIABLES)
foreach(var ${brelvantor_cached})
  if(var MATCHES "_DIR$" AND "${${var}}" MATCHES "^${brelvantor_mingw_cache}/")
    set(current FALSE)
    foreach(prefix ${brelvantor_mingw_prefixes})
      string(FIND "${${var}}" "${prefix}/" at)
      if(at EQUAL 0)
        set(current TRUE)
      endif()
    endforeach()
    if(NOT current)
      unset(${var} CACHE)
    endif()
  endif()
endforeach()

# Header-only libraries are the same for every target: the host's, each through
# a folder that holds only it, so the host's other headers stay out of sight.
if(NOT EIGEN3_INCLUDE_DIR AND EXISTS /usr/include/eigen3/Eigen/Dense)
  set(EIGEN3_INCLUDE_DIR /usr/include/eigen3 CACHE PATH "Eigen's headers" FORCE)
endif()
if(NOT BOOST_MATH_INCLUDE_DIR AND EXISTS /usr/include/boost/math/distributions/students_t.hpp)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/header-only)
  file(CREATE_LINK /usr/include/boost ${PROJECT_BINARY_DIR}/header-only/boost SYMBOLIC)
  set(BOOST_MATH_INCLUDE_DIR ${PROJECT_BINARY_DIR}/header-only CACHE PATH "Boost's headers" FORCE)
endif()

# Test programs list their cases when ctest runs them, under Wine, not at build
# time: the build never runs a Windows program.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# The Wine prefix the tests share, made once by the build (`wineboot` takes a
# few seconds, and two test programs starting on a missing prefix at the same
# time would both try to make it).
set(brelvantor_wine_ready ${BRELVANTOR_WINE_PREFIX}/system.reg)
add_custom_command(OUTPUT ${brelvantor_wine_ready}
  COMMAND /usr/bin/env ${BRELVANTOR_WINE_ENV} ${BRELVANTOR_WINE} wineboot --init
  COMMAND /usr/bin/env ${BRELVANTOR_WINE_ENV} ${BRELVANTOR_WINESERVER} --wait
  COMMENT "Making the Wine prefix the tests run in"
  VERBATIM)
add_custom_target(wine_prefix ALL DEPENDS ${brelvantor_wine_ready})

# The font files the Windows programs draw with on the offscreen platform: the
# DejaVu Sans that Debian's offscreen runs use too, so that the GUI tests
# measure their layouts with the same letters on both systems.
file(MAKE_DIRECTORY ${BRELVANTOR_WINE_FONTS})
foreach(face DejaVuSans DejaVuSans-Bold DejaVuSans-Oblique DejaVuSans-BoldOblique)
  if(NOT EXISTS /usr/share/fonts/truetype/dejavu/${face}.ttf)
    message(FATAL_ERROR "${face}.ttf is missing: run scripts/install-deps.sh (fonts-dejavu-core)")
  endif()
  file(COPY /usr/share/fonts/truetype/dejavu/${face}.ttf DESTINATION ${BRELVANTOR_WINE_FONTS})
endforeach()

# The compiler's runtime DLLs, which Qt's plugins load (our programs and Qt's
# libraries carry the runtime inside): the paths of those the compiler has, and
# the names of those it has not.
set(BRELVANTOR_MINGW_RUNTIME_DLLS "")
set(BRELVANTOR_MINGW_RUNTIME_MISSING "")
foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                  OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${runtime_path}" AND EXISTS "${runtime_path}")
    list(APPEND BRELVANTOR_MINGW_RUNTIME_DLLS ${runtime_path})
  else()
    list(APPEND BRELVANTOR_MINGW_RUNTIME_MISSING ${runtime})
  endif()
endforeach()

# The end-to-end tests run the Linux simulator beside the Windows programs,
# and the Linux CLI whose results the Windows one must match. ./test passes the
# simulator of the debug build (the CLI lies beside it); otherwise both are
# built here, for the build machine, from this source tree.
set(BRELVANTOR_HOST_SIM "" CACHE FILEPATH "The Linux brelvantor-sim the Windows end-to-end tests drive")
if(BRELVANTOR_HOST_SIM)
  set(brelvantor_host_sim ${BRELVANTOR_HOST_SIM})
  get_filename_component(brelvantor_host_bin ${BRELVANTOR_HOST_SIM} DIRECTORY)
  set(brelvantor_host_cli ${brelvantor_host_bin}/brelvantor-cli)
  add_custom_target(host_sim)
else()
  include(ExternalProject)
  set(brelvantor_host_sim ${PROJECT_BINARY_DIR}/host/bin/brelvantor-sim)
  set(brelvantor_host_cli ${PROJECT_BINARY_DIR}/host/bin/brelvantor-cli)
  ExternalProject_Add(host_sim
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/host
    CMAKE_ARGS -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRELVANTOR_GUI=OFF -DBRELVANTOR_BENCHMARKS=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target brelvantor-sim brelvantor-cli
    BUILD_BYPRODUCTS ${brelvantor_host_sim} ${brelvantor_host_cli}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
endif()

# Version resources and icons of the programs (dist/windows) go through
# windres, CMake's RC language.
enable_language(RC)

# The icons are drawn from the SVGs at build time by doc_tool, a Qt program of
# the build machine: ./test passes the debug build's; otherwise it is built
# here from tools/, for the build machine.
set(BRELVANTOR_HOST_DOC_TOOL "" CACHE FILEPATH "The Linux doc_tool (tools/doc_tool.cpp) that draws the icons")
if(BRELVANTOR_HOST_DOC_TOOL)
  set(brelvantor_host_doc_tool ${BRELVANTOR_HOST_DOC_TOOL})
  add_custom_target(host_doc_tool)
else()
  include(ExternalProject)
  set(brelvantor_host_doc_tool ${PROJECT_BINARY_DIR}/host-tools/doc_tool)
  ExternalProject_Add(host_doc_tool
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools
    BINARY_DIR ${PROJECT_BINARY_DIR}/host-tools
    CMAKE_ARGS -G Ninja -DCMAKE_BUILD_TYPE=Release
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target doc_tool
    BUILD_BYPRODUCTS ${brelvantor_host_doc_tool}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
endif()
