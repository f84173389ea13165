# Cross-builds for Windows with Clang and MinGW-w64, against the libraries that tools/windows/dependencies.sh built.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER_TARGET x86_64-w64-mingw32)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# MinGW's C++ library keeps its thread-local variables the emulated way, and we must look for them there.
set(CMAKE_CXX_FLAGS_INIT "-femulated-tls -pthread")

# A build id would refer to a symbol file that does not exist, and Wine's dump writer faults on that.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -Wl,--build-id=none")
endforeach()

if(DEFINED ENV{XDG_CACHE_HOME})
    set(QUORVIA_WINDOWS_PREFIX "$ENV{XDG_CACHE_HOME}/quorvia/windows/prefix")
else()
    set(QUORVIA_WINDOWS_PREFIX "$ENV{HOME}/.cache/quorvia/windows/prefix")
endif()

set(CMAKE_FIND_ROOT_PATH "${QUORVIA_WINDOWS_PREFIX}" /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${QUORVIA_WINDOWS_PREFIX}/lib/pkgconfig")

# moc and rcc are this machine's.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
