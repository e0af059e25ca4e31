# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads, for
# std::thread), static executables that need no DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(JICHUAN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${JICHUAN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${JICHUAN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${JICHUAN_MINGW_TRIPLE}-windres)

# Libraries and headers come from the cross root only; host tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${JICHUAN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
