# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads, so
# std::thread and std::mutex work). Test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRELVANTOR_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRELVANTOR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRELVANTOR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${BRELVANTOR_MINGW_TRIPLET}-windres)

# Libraries and packages come from the mingw sysroot and from the prefixes
# scripts/build-mingw-deps.sh fills (added to CMAKE_FIND_ROOT_PATH by the
# project); programs are the build machine's own.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${BRELVANTOR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program is linked statically, so that it runs under Wine (and on a
# Windows PC) without the mingw runtime DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Programs of the build tree run under Wine, in a Wine prefix of the build
# tree's own (made once by the build, see cmake/Windows.cmake). Mono and Gecko
# are switched off so that making the prefix asks for neither.
set(BRELVANTOR_WINE /usr/lib/wine/wine64)
set(BRELVANTOR_WINESERVER /usr/lib/wine/wineserver)
set(BRELVANTOR_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
set(BRELVANTOR_WINE_ENV WINEPREFIX=${BRELVANTOR_WINE_PREFIX} WINEARCH=win64 WINEDEBUG=-all
                        WINEDLLOVERRIDES=mscoree,mshtml=d)
# The fonts the offscreen platform draws with (see wine-run.sh, cmake/Windows.cmake).
set(BRELVANTOR_WINE_FONTS ${CMAKE_BINARY_DIR}/fonts)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${BRELVANTOR_WINE_FONTS}
                                  /usr/bin/env ${BRELVANTOR_WINE_ENV} ${BRELVANTOR_WINE})
