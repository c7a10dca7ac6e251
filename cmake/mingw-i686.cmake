# Cross-compiles for 32-bit Windows with Debian's MinGW-w64 (i686).  The posix thread-model
# variant of the compilers is used: its C++ runtime has std::thread and std::mutex (through
# winpthreads, linked statically like the rest of the runtime), which GoogleTest needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(SP298_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${SP298_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SP298_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SP298_MINGW_PREFIX}-windres)
set(CMAKE_ASM_COMPILER ${SP298_MINGW_PREFIX}-gcc-posix)
set(CMAKE_DLLTOOL ${SP298_MINGW_PREFIX}-dlltool)
set(CMAKE_OBJDUMP ${SP298_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${SP298_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

