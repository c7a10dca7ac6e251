# Cross-compiles for 32-bit Windows with Debian's MinGW-w64 (i686).  SP298_MINGW_THREADS picks
# the thread model of the compilers (cmake/Sp298Win32Tree.cmake says which tree uses which):
#   win32  the C++ runtime on Windows' own primitives; no std::thread, std::mutex or
#          std::condition_variable
#   posix  the C++ runtime on winpthreads (linked statically like the rest of the runtime), with
#          std::thread and std::mutex, which GoogleTest needs
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

if(NOT SP298_MINGW_THREADS)
    set(SP298_MINGW_THREADS posix)
endif()
if(NOT SP298_MINGW_THREADS MATCHES "^(win32|posix)$")
    message(FATAL_ERROR "SP298_MINGW_THREADS is '${SP298_MINGW_THREADS}': give win32 or posix")
endif()
# try_compile projects read this file again: hand them the same choice.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SP298_MINGW_THREADS)

set(SP298_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${SP298_MINGW_PREFIX}-gcc-${SP298_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${SP298_MINGW_PREFIX}-g++-${SP298_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${SP298_MINGW_PREFIX}-windres)
set(CMAKE_ASM_COMPILER ${SP298_MINGW_PREFIX}-gcc-${SP298_MINGW_THREADS})
set(CMAKE_DLLTOOL ${SP298_MINGW_PREFIX}-dlltool)
set(CMAKE_OBJDUMP ${SP298_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${SP298_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
