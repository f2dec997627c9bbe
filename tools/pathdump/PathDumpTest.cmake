# Packs the fixture levels into a bundle's "map.ar" and draws them with pathdump: a playable level is drawn
# with its sample counts and tunnels summarised and exits 0; a level the archive lacks exits 1.
#   cmake -DARPACK=… -DPATHDUMP=… -DSOURCE_DIR=… -DWORK_DIR=… -P PathDumpTest.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
set(in "${WORK_DIR}/in")
file(MAKE_DIRECTORY "${in}/0-1" "${in}/0-2" "${WORK_DIR}/bundle")
file(COPY_FILE "${SOURCE_DIR}/tests/game/play/data/level_one_path.txt" "${in}/0-1/0-1.txt")
file(COPY_FILE "${SOURCE_DIR}/tests/game/play/data/level_two_paths.txt" "${in}/0-2/0-2.txt")

execute_process(COMMAND "${ARPACK}" "${WORK_DIR}/bundle/map.ar" "${in}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "arpack failed (${rc}): ${err}")
endif()

# level, expected exit code, lines the summary must hold
set(cases
  "0-1|0|level 0-1 path 1: 6388 samples, tunnels \\[2193 3020\\]"
  "0-2|0|level 0-2 path 1: 3171 samples, tunnels \\[1469 1942\\].*level 0-2 path 2: 3137 samples, tunnels \\[1439 1914\\]"
  "0-3|1|")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 level)
  list(GET parts 1 expected)
  list(LENGTH parts n)
  set(pattern "")
  if(n GREATER 2)
    list(GET parts 2 pattern)
  endif()
  set(png "${WORK_DIR}/${level}.png")
  execute_process(COMMAND "${PATHDUMP}" --level ${level} --bundle "${WORK_DIR}/bundle" --png "${png}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expected)
    message(FATAL_ERROR "pathdump ${level} exited ${rc}, expected ${expected}: ${out}${err}")
  endif()
  if(pattern AND NOT "${out}${err}" MATCHES "${pattern}")
    message(FATAL_ERROR "pathdump ${level} summary does not match '${pattern}':\n${out}${err}")
  endif()
  if(expected EQUAL 0)
    file(SIZE "${png}" size)
    if(size LESS 1000)
      message(FATAL_ERROR "pathdump ${level} wrote no picture (${size} bytes)")
    endif()
  endif()
endforeach()
