# Fails when one of `sources` includes a header whose target's folder is among `folders` but not `allowed`.

cmake_minimum_required(VERSION 3.25)

cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH top)
foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^#include [\"<]")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^#include .([^\">]*).*" "\\1" header "${line}")
        if(header MATCHES "\\.\\./")
            message(SEND_ERROR "${source}: \"${header}\" must be named from its root")
        endif()

        # A header belongs to the nearest target above it, under the root that has it: tests/ mirrors src/.
        cmake_path(GET header PARENT_PATH folder)
        set(owner "")
        while(folder AND NOT owner)
            foreach(root src tools tests bench)
                if(NOT owner AND "${root}/${folder}" IN_LIST folders AND EXISTS "${top}/${root}/${header}")
                    set(owner "${root}/${folder}")
                endif()
            endforeach()
            cmake_path(GET folder PARENT_PATH folder)
        endwhile()

        if(owner AND NOT owner IN_LIST allowed)
            message(SEND_ERROR "${source}: \"${header}\" is in ${owner}, which ${target} does not use")
        endif()
    endforeach()
endforeach()
