# A folder with a CMakeLists.txt is one target. It takes every source below it, except those of nested targets.
#
#   quorvia_library(<name> [SHARED] ...)   quorvia_program(<name> ...)   quorvia_test(<name> ...)   quorvia_bench(<name> ...)
#   quorvia_fuzz(<name> ...)
#
#   USES <library>...    our libraries that the target may include, with all that they use
#   LINKS <library>...   installed libraries
#   WIDGETS              the target has screens
#   NO_QT                the target does without Qt
#   EXCLUDE <regex>      sources to leave out, such as another platform's

# Adds every target at or below a folder.
function(quorvia_add_folders root)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${root}/CMakeLists.txt")
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory("${folder}")
    endforeach()
endfunction()

function(_quorvia_sources result exclude)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" *.cpp *.h)
    file(GLOB_RECURSE nested RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CMakeLists.txt)
    list(REMOVE_ITEM nested CMakeLists.txt)
    list(TRANSFORM nested REPLACE "^(.*)CMakeLists.txt$" "^\\1")
    foreach(pattern IN LISTS nested exclude)
        list(FILTER sources EXCLUDE REGEX "${pattern}")
    endforeach()
    set(${result} "${sources}" PARENT_SCOPE)
endfunction()

function(_quorvia_set_up target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "SHARED;WIDGETS;NO_QT" "" "USES;LINKS;EXCLUDE")
    _quorvia_sources(sources "${arg_EXCLUDE}")
    target_sources(${target} PRIVATE ${sources})
    target_link_libraries(${target} PUBLIC ${arg_USES} ${arg_LINKS})

    # Includes start at src/, tools/, tests/ or bench/.
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    string(REGEX MATCH "^[^/]+" root "${folder}")
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/${root}")

    list(TRANSFORM sources PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
    set_target_properties(${target} PROPERTIES
        LINKER_LANGUAGE CXX QUORVIA_FOLDER "${folder}" QUORVIA_SOURCES "${sources}" QUORVIA_USES "${arg_USES}")
    set_property(GLOBAL APPEND PROPERTY QUORVIA_TARGETS ${target})
    if(arg_NO_QT)
        return()
    endif()

    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOGEN_ORIGIN_DEPENDS OFF AUTOGEN_PARALLEL 1)
    target_link_libraries(${target} PUBLIC Qt6::Core)
    set(headers core)
    if(arg_WIDGETS)
        target_link_libraries(${target} PUBLIC Qt6::Widgets)
        list(APPEND headers widgets)
    endif()
    if(root MATCHES "^(tests|bench)$")
        list(APPEND headers tests)
    endif()
    set(casts "")
    if(root STREQUAL "src")
        set(casts QT_NO_CAST_FROM_ASCII)
    endif()
    target_compile_definitions(${target} PRIVATE ${casts})
    quorvia_use_precompiled(${target} "${headers}" "${casts}")
endfunction()

function(quorvia_library name)
    if("SHARED" IN_LIST ARGN)
        add_library(${name} SHARED)
    else()
        add_library(${name} STATIC)
    endif()
    _quorvia_set_up(${name} ${ARGN})
endfunction()

function(quorvia_program name)
    add_executable(${name})
    _quorvia_set_up(${name} ${ARGN})
endfunction()

# Each test runs in a process of its own and carries its program's name as a label.
function(quorvia_test name)
    if("NO_QT" IN_LIST ARGN)
        quorvia_program(${name} ${ARGN} LINKS GTest::gmock_main)
    elseif("WIDGETS" IN_LIST ARGN)
        quorvia_program(${name} ${ARGN} USES test_support LINKS test_main_widgets)
    else()
        quorvia_program(${name} ${ARGN} USES test_support LINKS test_main)
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES PROPERTIES LABELS ${name})
endfunction()

function(quorvia_bench name)
    if("WIDGETS" IN_LIST ARGN)
        quorvia_program(${name} ${ARGN} USES bench_support LINKS bench_main_widgets)
    else()
        quorvia_program(${name} ${ARGN} USES bench_support LINKS bench_main)
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/benchmarks")
endfunction()

# A libFuzzer program. `./run fuzz` starts it over its seeds in fuzz/corpus/<name>.
function(quorvia_fuzz name)
    quorvia_program(${name} ${ARGN})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/fuzzers")
    set_property(GLOBAL APPEND PROPERTY QUORVIA_FUZZERS ${name})
endfunction()

# The target `fuzzers` builds every fuzz program, and nothing else.
function(quorvia_add_fuzzers_target)
    get_property(fuzzers GLOBAL PROPERTY QUORVIA_FUZZERS)
    add_custom_target(fuzzers)
    add_dependencies(fuzzers ${fuzzers})
endfunction()

# Makes every target's build fail on an include of a library that the target does not use.
function(quorvia_check_layers)
    get_property(targets GLOBAL PROPERTY QUORVIA_TARGETS)
    set(folders "")
    foreach(target IN LISTS targets)
        get_target_property(folder ${target} QUORVIA_FOLDER)
        list(APPEND folders "${folder}")
    endforeach()

    foreach(target IN LISTS targets)
        set(allowed "")
        set(pending ${target})
        while(pending)
            list(POP_FRONT pending next)
            get_target_property(folder ${next} QUORVIA_FOLDER)
            if(NOT folder IN_LIST allowed)
                list(APPEND allowed "${folder}")
                get_target_property(uses ${next} QUORVIA_USES)
                list(APPEND pending ${uses})
            endif()
        endwhile()

        get_target_property(sources ${target} QUORVIA_SOURCES)
        set(rules "${PROJECT_BINARY_DIR}/layers/${target}.cmake")
        set(check "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake")
        file(CONFIGURE OUTPUT "${rules}" @ONLY CONTENT [[
set(target "@target@")
set(sources "@sources@")
set(folders "@folders@")
set(allowed "@allowed@")
include("@check@")
]])
        add_custom_command(OUTPUT "${rules}.passed"
            COMMAND "${CMAKE_COMMAND}" -P "${rules}"
            COMMAND "${CMAKE_COMMAND}" -E touch "${rules}.passed"
            DEPENDS "${rules}" "${check}" ${sources}
            COMMENT "Checking the includes of ${target}")
        add_custom_target(${target}_layers DEPENDS "${rules}.passed")
        add_dependencies(${target} ${target}_layers)
    endforeach()
endfunction()
