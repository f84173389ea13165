# Runs `program` with `folder`, emptied first, as its temporary folder, and fails when anything is left in it.

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${folder}")
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=XDG_RUNTIME_DIR "TMPDIR=${folder}" "${program}"
                RESULT_VARIABLE result OUTPUT_QUIET)
file(GLOB left RELATIVE "${folder}" "${folder}/*" "${folder}/.*")
if(NOT result EQUAL 0 AND left)
    message(FATAL_ERROR "${program} failed: ${result}. Left in the temporary folder: ${left}")
elseif(NOT result EQUAL 0)
    message(FATAL_ERROR "${program} failed: ${result}")
elseif(left)
    message(FATAL_ERROR "Left in the temporary folder: ${left}")
endif()
file(REMOVE_RECURSE "${folder}")
