# Plays one of the controls demo's touch scripts headless and compares the last frame's thumbnail with its
# golden picture; EXPECT is a regular expression the demo's output must match (what the controls reported),
# and CLIP=ON also checks the carousel's clip pixel by pixel.
#   cmake -DDEMO=… -DSOURCE_DIR=… -DWORK_DIR=… -DNAME=strip_drag -DEXPECT=… [-DCLIP=ON] -P ControlsDemoTest.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(dir "${SOURCE_DIR}/tools/controls_demo")
set(args --headless --profile phone@2x --touches "${dir}/${NAME}.txt" --screenshot "${WORK_DIR}/${NAME}.png"
         --golden "${dir}/golden/${NAME}.png")
if(CLIP)
  list(APPEND args --check-clip)
endif()
execute_process(COMMAND "${DEMO}" ${args} WORKING_DIRECTORY "${WORK_DIR}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "controls_demo exited ${rc}:\n${all}")
endif()
if(NOT "${all}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "controls_demo did not report '${EXPECT}':\n${all}")
endif()
message(STATUS "${all}")
