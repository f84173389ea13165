# Renders the icons that `sources` name and writes them into `folder`/icon_masks.cpp, sorted by name.
# The file is left alone while the set of names stays the same, so that nothing is linked again.

cmake_minimum_required(VERSION 3.25)

set(names "")
foreach(source IN LISTS sources)
    file(READ "${source}" text)
    string(FIND "${text}" "\"_icon" first)
    if(first EQUAL -1)
        continue()
    endif()
    string(REGEX MATCHALL "\"[A-Za-z0-9_-]+\"_icon" literals "${text}")
    foreach(literal IN LISTS literals)
        string(REGEX REPLACE "\"(.*)\"_icon" "\\1" name "${literal}")
        if(NOT EXISTS "${package}/${name}.svg")
            message(FATAL_ERROR "${source}: there is no icon \"${name}\" in ${package}")
        endif()
        list(APPEND names "${name}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)

set(entries "")
foreach(name IN LISTS names)
    set(mask "${folder}/${name}")
    if(NOT EXISTS "${mask}.inc")
        execute_process(COMMAND "${renderer}" -w 192 -h 192 -o "${mask}.png" "${package}/${name}.svg"
                        COMMAND_ERROR_IS_FATAL ANY)
        file(READ "${mask}.png" bytes HEX)
        string(REGEX REPLACE "(..)" "\\\\x\\1" bytes "${bytes}")
        file(WRITE "${mask}.inc" "\"${bytes}\"sv\n")
    endif()
    string(APPEND entries "    {\"${name}\",\n#include \"${name}.inc\"\n    },\n")
endforeach()

file(CONFIGURE OUTPUT "${folder}/icon_masks.cpp" @ONLY CONTENT [[
#include "shared/components/kit/theme/icon_masks.h"

using namespace std::string_view_literals;

static constexpr quorvia::ui::IconMask kMasks[] = {
@entries@};

std::span<const quorvia::ui::IconMask> quorvia::ui::iconMasks() {
    return kMasks;
}
]])
