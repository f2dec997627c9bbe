# Runs contentcheck with a manifest naming what the built bundle holds and what it lacks, and checks that
# exactly the missing and wrong names are reported, per issue, with a failing exit. The lacking level is the
# first of the pack after the last (the count from LEVEL_COUNTS, the game's header).
file(STRINGS ${LEVEL_COUNTS} _count_line REGEX "^inline constexpr int kClassicPackCount = [0-9]+")
string(REGEX MATCH "kClassicPackCount = ([0-9]+)" _found "${_count_line}")
set(_packs "${CMAKE_MATCH_1}")
if(NOT _packs MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no kClassicPackCount in ${LEVEL_COUNTS}")
endif()
execute_process(COMMAND ${CONTENTCHECK} --manifest ${MANIFEST} --bundle ${BUNDLE}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(rc EQUAL 0)
  message(FATAL_ERROR "contentcheck passed a manifest with missing names")
endif()
foreach(expected
    "MISSING frame nothere.png in sheet pack0"
    "WRONG frame shadow.png: frame size differs"
    "MISSING image missing-picture.png"
    "MISSING sound nothere.mp3"
    "WRONG font dng.fnt: glyph U+35 is missing"
    "MISSING level ${_packs}-0/${_packs}-0.txt"
    "MISSING anim hktx_ru.json: layer #not_a_layer"
    "MISSING anim hktx_ru-iphone5.json: layer #not_a_layer"
    "MISSING anim nothere.json"
    "issue 28: 3 names checked, 3 missing, 0 wrong"
    "issue 24: 3 names checked, 1 missing, 0 wrong"
    "issue 13: 1 names checked, 0 missing, 2 wrong"
    "issue 21: 2 names checked, 0 missing, 1 wrong"
    "issue 18: 3 names checked, 1 missing, 0 wrong"
    "issue 14: 1 names checked, 0 missing, 0 wrong")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "contentcheck did not report: ${expected}")
  endif()
endforeach()
foreach(unexpected "pao.png" "pointer.png" "ballclear.mp3" "c2.plist" "level 0-0" "level 0-1" "xinshou3")
  string(FIND "${out}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "contentcheck blamed a sound name: ${unexpected}")
  endif()
endforeach()
