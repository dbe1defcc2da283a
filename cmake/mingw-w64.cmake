# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads, so
# that std::thread and std::mutex work) and runs the built test programs under
# wine. A Qt 6 for mingw is given by CMAKE_PREFIX_PATH (scripts/windows.sh
# passes it); CMake looks up libraries and packages only there and in the
# mingw sysroot, never in the Linux system's folders.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ulv_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ulv_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ulv_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${ulv_mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ulv_mingw} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs (add_test, gtest_discover_tests) run through wine64. The
# GoogleTest cases are listed when ctest runs, not when they are built, so that
# a build needs no wine and no display; scripts/windows.sh --test starts both.
find_program(ULV_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ULV_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ULV_WINE64})
endif()
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
