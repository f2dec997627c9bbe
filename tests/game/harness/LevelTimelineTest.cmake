# Runs playsim on the content kit's bundle: the state timeline of level 0-1 (the start light ends, 2.5 s of
# fast entry, then play, with the front printed every second), the same lines on a second run, a scripted
# tap that ends the start light, a screenshot of the start light, and refusals of bad arguments and of a
# level the bundle lacks.
#   cmake -DPLAYSIM=… -DBUNDLE=… -DWORK_DIR=… -P PlaysimTest.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

function(run_playsim out_var)
  execute_process(COMMAND "${PLAYSIM}" --bundle "${BUNDLE}" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "playsim ${ARGN} exited ${rc}: ${out}${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

run_playsim(first --level 0-1 --seed 7 --frames 900 --states --hash --no-draw)
run_playsim(second --level 0-1 --seed 7 --frames 900 --states --hash --no-draw)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two runs differ:\n${first}\n----\n${second}")
endif()
if(NOT first MATCHES "frame +([0-9]+): state 1 -> 2")
  message(FATAL_ERROR "no end of the start light:\n${first}")
endif()
set(light_end ${CMAKE_MATCH_1})
if(NOT first MATCHES "frame +([0-9]+): state 2 -> 0")
  message(FATAL_ERROR "no start of play:\n${first}")
endif()
math(EXPR entry "${CMAKE_MATCH_1} - ${light_end}")
# 2.5 s of fast entry: 150 frames of 1/60 s after the first frame that counts it.
if(entry LESS 150 OR entry GREATER 152)
  message(FATAL_ERROR "the fast entry took ${entry} frames:\n${first}")
endif()
string(REGEX MATCHALL "frame +[0-9]+: front [0-9]+" fronts "${first}")
list(LENGTH fronts n)
if(NOT n EQUAL 15)
  message(FATAL_ERROR "expected the front every second (15 lines), got ${n}:\n${first}")
endif()

# A tap on the board during the start light ends it when the finger is lifted (0.55 s: frame 33 or 34).
file(WRITE "${WORK_DIR}/taps.txt" "0.5s down 160 240\n0.55s up 160 240\n")
run_playsim(tapped --level 0-1 --frames 60 --states --no-draw --touches "${WORK_DIR}/taps.txt")
if(NOT tapped MATCHES "frame +(33|34): state 1 -> 2")
  message(FATAL_ERROR "the tap did not end the start light:\n${tapped}")
endif()

run_playsim(shot --level 0-1 --mode survival --frames 120 --shot "1.0:${WORK_DIR}/start.png")
file(SIZE "${WORK_DIR}/start.png" size)
if(size LESS 5000)
  message(FATAL_ERROR "the start-light picture is ${size} bytes")
endif()

foreach(bad "--level;x" "--frames;-3" "--shot;start.png" "--mode;endless" "--nonsense;1" "--no-draw;--shot;1:x.png")
  execute_process(COMMAND "${PLAYSIM}" --bundle "${BUNDLE}" ${bad} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    message(FATAL_ERROR "playsim accepted ${bad}")
  endif()
endforeach()
execute_process(COMMAND "${PLAYSIM}" --bundle "${BUNDLE}" --level 12-3 --frames 5
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "cannot be played")
  message(FATAL_ERROR "a level the bundle lacks: exit ${rc}: ${out}${err}")
endif()
