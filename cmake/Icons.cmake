# Icons are named in the sources as "search"_icon. Those in use are rendered from the bootstrap-icons package and
# compiled into a target; a name that the package lacks fails the build.

find_program(QUORVIA_RSVG_CONVERT rsvg-convert REQUIRED)
find_path(QUORVIA_ICON_DIR search.svg PATHS /usr/share/bootstrap-icons/svg NO_CMAKE_FIND_ROOT_PATH REQUIRED)

function(quorvia_embed_icons target)
    set(patterns "")
    foreach(root src tests bench)
        list(APPEND patterns "${PROJECT_SOURCE_DIR}/${root}/*.cpp" "${PROJECT_SOURCE_DIR}/${root}/*.h")
    endforeach()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})

    set(folder "${PROJECT_BINARY_DIR}/icons")
    set(script "${PROJECT_SOURCE_DIR}/cmake/RenderIcons.cmake")
    file(CONFIGURE OUTPUT "${folder}/render.cmake" @ONLY CONTENT [[
set(sources "@sources@")
set(folder "@folder@")
set(package "@QUORVIA_ICON_DIR@")
set(renderer "@QUORVIA_RSVG_CONVERT@")
include("@script@")
]])
    add_custom_command(OUTPUT "${folder}/icon_masks.cpp"
        COMMAND "${CMAKE_COMMAND}" -P "${folder}/render.cmake"
        DEPENDS "${folder}/render.cmake" "${script}" ${sources}
        COMMENT "Collecting the icons")
    set_source_files_properties("${folder}/icon_masks.cpp" PROPERTIES SKIP_AUTOGEN ON)
    target_sources(${target} PRIVATE "${folder}/icon_masks.cpp")
endfunction()
