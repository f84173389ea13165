# The installed libraries. One that a single target needs is looked up beside that target.

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Network Widgets)
find_package(PkgConfig)

if(QUORVIA_TESTS OR QUORVIA_BENCHMARKS)
    find_package(Qt6 REQUIRED COMPONENTS Test)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()
if(QUORVIA_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()
