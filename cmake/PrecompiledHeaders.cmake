# Library headers, precompiled once per machine.
#
# CMake's own precompiled header holds the clone's path, which stops ccache from serving other clones.
# These live outside every clone, in a folder named after everything that they depend on.

option(QUORVIA_PRECOMPILE "Precompile the library headers" ${CMAKE_HOST_UNIX})

if(DEFINED ENV{XDG_CACHE_HOME})
    set(QUORVIA_CACHE_DIR "$ENV{XDG_CACHE_HOME}/quorvia")
else()
    set(QUORVIA_CACHE_DIR "$ENV{HOME}/.cache/quorvia")
endif()

# Precompiles the named headers of cmake/pch as one, unless that is done, and answers the file's path.
function(_quorvia_precompile result headers definitions)
    set(text "")
    foreach(header IN LISTS headers)
        set(path "${PROJECT_SOURCE_DIR}/cmake/pch/${header}.h")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
        file(READ "${path}" content)
        string(APPEND text "${content}")
    endforeach()

    string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
    separate_arguments(command NATIVE_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}}")
    list(PREPEND command "${CMAKE_CXX_COMPILER}" -std=c++20 ${QUORVIA_CODE_OPTIONS})
    if(CMAKE_CXX_COMPILER_TARGET)
        list(APPEND command "--target=${CMAKE_CXX_COMPILER_TARGET}")
    endif()
    if(NOT type STREQUAL "DEBUG")
        list(APPEND definitions QT_NO_DEBUG)
    endif()
    list(TRANSFORM definitions PREPEND -D)
    list(APPEND command ${definitions})
    foreach(folder IN LISTS Qt6Core_INCLUDE_DIRS)
        list(APPEND command -isystem "${folder}")
    endforeach()

    string(SHA1 key "${text} ${command} ${CMAKE_CXX_COMPILER_VERSION} ${Qt6_VERSION}")
    set(folder "${QUORVIA_CACHE_DIR}/pch/${key}")
    set(pch "${folder}/libraries.pch")
    file(LOCK "${folder}" DIRECTORY GUARD FUNCTION)

    # Clang refuses a precompiled header whose sources were upgraded since.
    file(TOUCH "${folder}/empty.cpp")
    execute_process(COMMAND ${command} -include-pch "${pch}" -fsyntax-only "${folder}/empty.cpp"
                    RESULT_VARIABLE unusable OUTPUT_QUIET ERROR_QUIET)
    if(unusable OR NOT EXISTS "${pch}.sum")
        message(STATUS "Precompiling headers: ${headers}")
        file(WRITE "${folder}/libraries.h" "${text}")
        execute_process(COMMAND ${command} -fpch-instantiate-templates -Xclang -fno-pch-timestamp
                                -x c++-header libraries.h -o "${pch}"
                        WORKING_DIRECTORY "${folder}" COMMAND_ERROR_IS_FATAL ANY)
        file(SHA1 "${pch}" sum)
        file(WRITE "${pch}.sum" "${sum}")
    endif()
    set(${result} "${pch}" PARENT_SCOPE)
endfunction()

function(quorvia_use_precompiled target headers definitions)
    if(NOT QUORVIA_PRECOMPILE)
        return()
    endif()
    get_property(pch GLOBAL PROPERTY "QUORVIA_PCH ${headers} ${definitions}")
    if(NOT pch)
        _quorvia_precompile(pch "${headers}" "${definitions}")
        set_property(GLOBAL PROPERTY "QUORVIA_PCH ${headers} ${definitions}" "${pch}")
    endif()
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -include-pch -Xclang \"${pch}\"")
endfunction()
