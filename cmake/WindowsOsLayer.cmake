# Only the Windows side of the OS layer and its tests, which need no cross-built library.

set(QUORVIA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source")

add_library(googletest STATIC
    "${QUORVIA_GOOGLETEST_SOURCE}/googletest/src/gtest-all.cc"
    "${QUORVIA_GOOGLETEST_SOURCE}/googlemock/src/gmock-all.cc"
    "${QUORVIA_GOOGLETEST_SOURCE}/googlemock/src/gmock_main.cc")
foreach(half googletest googlemock)
    target_include_directories(googletest SYSTEM
        PUBLIC "${QUORVIA_GOOGLETEST_SOURCE}/${half}/include" PRIVATE "${QUORVIA_GOOGLETEST_SOURCE}/${half}")
endforeach()
target_compile_options(googletest PRIVATE -w)
add_library(GTest::gmock_main ALIAS googletest)

# The programs then run from the build folder without MinGW's libraries beside them.
add_link_options(-static)

foreach(folder src/core/os src/host/os tests/windows)
    quorvia_add_folders(${folder})
endforeach()
