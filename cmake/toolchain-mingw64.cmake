# Cross build for 64-bit Windows with Debian's mingw-w64 toolchain.
# The posix thread model gives the C++ library std::thread and std::mutex (GoogleTest and the
# tests use them); -static keeps its winpthread runtime inside each program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELLUMAR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELLUMAR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELLUMAR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELLUMAR_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${VELLUMAR_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${VELLUMAR_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${VELLUMAR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program stands alone: no libgcc, libstdc++ or winpthread DLL beside it.
# The same sources give the same bytes wherever they are built: the tree's own path is written
# as "." in anything the compiler records (this file serves the libraries under build/ as well),
# and the linker leaves the time stamp out of the PE header. (The shipped programs also drop
# their symbol table: see packaging/shipped_program.cmake.)
get_filename_component(VELLUMAR_TREE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_C_FLAGS_INIT "-ffile-prefix-map=${VELLUMAR_TREE_ROOT}=.")
set(CMAKE_CXX_FLAGS_INIT "-ffile-prefix-map=${VELLUMAR_TREE_ROOT}=.")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")

# Programs built here run on Linux under Wine (tests, try_run).
find_program(VELLUMAR_WINE wine)
if(VELLUMAR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELLUMAR_WINE})
endif()

