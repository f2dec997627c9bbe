# Plays the demo's scripted menu taps headless: "Faster" twice, a slide from "Faster" onto "Reverse" that
# activates "Reverse" only, and a finger still held on "Reset", which must not activate it.
#   cmake -DDEMO=… -DSOURCE_DIR=… -DWORK_DIR=… -P MenuTapsTest.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${DEMO}" --headless --frames 240 --touches "${SOURCE_DIR}/tools/engine_demo/menu_taps.txt"
                        --screenshot "${WORK_DIR}/menu.png"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "engine_demo exited ${rc}:\n${all}")
endif()
string(REGEX MATCHALL "menu item '[A-Za-z]+' activated, speed [-+0-9]+" activated "${all}")
set(expected "menu item 'Faster' activated, speed +2;menu item 'Faster' activated, speed +4;menu item 'Reverse' activated, speed -4")
if(NOT "${activated}" STREQUAL "${expected}")
  message(FATAL_ERROR "activated items:\n  ${activated}\nexpected:\n  ${expected}\n${all}")
endif()
