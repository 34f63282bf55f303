# cmake -DPRESET=<preset> -DSOURCE=<repository> -DTREE=<this build tree> -P DiscFromTree.cmake
# Brings the preset's build tree's demo disc up to date and links this tree's disc/ and disc.stamp to its
# own, so that programs and tests of this tree read that disc where they look for their own. Building a
# disc that is up to date does nothing.
set(other ${SOURCE}/build/${PRESET})
set(jobs 2)
if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
    set(jobs $ENV{CMAKE_BUILD_PARALLEL_LEVEL})
endif()
if(NOT EXISTS ${other}/build.ninja)
    execute_process(COMMAND ${CMAKE_COMMAND} --preset ${PRESET} WORKING_DIRECTORY ${SOURCE} OUTPUT_QUIET
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "the ${PRESET} build tree, whose disc this tree plays, does not configure")
    endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${other} --target vantor_demo_disc -j ${jobs}
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "the ${PRESET} build tree's disc, which this tree plays, does not build")
endif()
foreach(name disc disc.stamp)
    if(NOT IS_SYMLINK ${TREE}/${name})
        file(REMOVE_RECURSE ${TREE}/${name})
        file(CREATE_LINK ${other}/${name} ${TREE}/${name} SYMBOLIC)
    endif()
endforeach()
