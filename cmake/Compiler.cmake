# The language, the warnings and the tools that every target is built with.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
    message(FATAL_ERROR "Quorvia needs Clang 19 or newer. GCC 12 refuses braced lists inside co_await "
                        "and compiles temporaries there into a use-after-free.")
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_FLAGS_DEBUG "-gline-tables-only")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_OPTIMIZE_DEPENDENCIES ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

# Options that a precompiled header and its users must agree on.
set(QUORVIA_CODE_OPTIONS -fvisibility=hidden -fvisibility-inlines-hidden)
if(NOT WIN32)
    list(APPEND QUORVIA_CODE_OPTIONS -fPIC)
endif()
if(QUORVIA_SANITIZE)
    list(APPEND QUORVIA_CODE_OPTIONS
         -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=address,undefined)
endif()
if(QUORVIA_FUZZ)
    # Coverage for the fuzzer in every library; only the fuzz programs link its driver.
    list(APPEND QUORVIA_CODE_OPTIONS -fsanitize=fuzzer-no-link -O1)
endif()

add_compile_options(
    ${QUORVIA_CODE_OPTIONS}
    -ffile-compilation-dir=.
    -Wall -Wextra -Werror
    -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough -Wsuggest-override
    # Leaving out optional fields is what designated initialisers are for.
    -Wno-missing-designated-field-initializers -Wno-missing-field-initializers)

find_program(QUORVIA_MOLD mold)
if(QUORVIA_MOLD AND NOT WIN32)
    add_link_options(-fuse-ld=mold)
endif()

# Paths are hashed relative to the clone, so every clone on the machine shares one cache.
find_program(QUORVIA_CCACHE ccache)
if(QUORVIA_CCACHE AND CMAKE_HOST_UNIX)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 CCACHE_PCH_EXTSUM=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime "${QUORVIA_CCACHE}")
endif()
