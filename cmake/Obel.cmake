# Helpers shared by the folder CMakeLists.

# All sources below a folder, picked up without editing any list.
function(obel_glob_sources out dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# Compiles a target's sources together in batches of OBEL_UNITY_BATCH_SIZE.
function(obel_unity_batches target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
    UNITY_BUILD_BATCH_SIZE ${OBEL_UNITY_BATCH_SIZE})
  # A type in an unnamed namespace is no fault when its source is included into the batch file (g++ warns).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Environment every test and headless run gets: no display, no sound card, Mesa's software rasteriser,
# known leaks of Mesa, fontconfig and D-Bus suppressed (they are not ours). The runtime folder libraries
# expect is one of the build's own (private, as that folder must be), not the shared temporary folder;
# the test programs give each process a folder of its own on top (tests/support/test_main.cpp).
set(OBEL_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${OBEL_TEST_RUNTIME_DIR})
file(CHMOD ${OBEL_TEST_RUNTIME_DIR} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(OBEL_TEST_ENV
  "SDL_VIDEODRIVER=offscreen"
  "ALSOFT_DRIVERS=null"
  "LIBGL_ALWAYS_SOFTWARE=1"
  "MESA_GLES_VERSION_OVERRIDE=2.0"
  "XDG_RUNTIME_DIR=${OBEL_TEST_RUNTIME_DIR}"
  # intercept_tls_get_addr=0: the leak checker's own record of dynamic thread-local blocks guesses a block's
  # bounds from the 16 bytes before it when the block starts 16 bytes into a page, which the sanitizer's
  # allocator's chunk header then supplies: a bogus range (seen: 0x3dde, 64 GiB long) that kills the leak
  # scan at exit ("Tracer caught signal 11") in runs whose heap happens to place a library's block there.
  # Off, the blocks are still found through the thread's own pointers to them, as any heap chunk is.
  "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:intercept_tls_get_addr=0"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "OBEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
)
if(OBEL_TSAN)
  list(APPEND OBEL_TEST_ENV "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1")
endif()
if(OBEL_SANITIZE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-multiarch OUTPUT_VARIABLE _multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(EXISTS "/usr/lib/${_multiarch}/dri/swrast_dri.so")
    # Keep Mesa's driver loaded until the leak report so its own leaks are attributed and suppressed.
    list(APPEND OBEL_TEST_ENV "LD_PRELOAD=/usr/lib/${_multiarch}/dri/swrast_dri.so")
  endif()
endif()

# One GoogleTest binary for the folder tests/<subsystem>/<area>, labelled by subsystem:
#   obel_add_test_dir(<subsystem>/<area> [NEEDS_CONTENT] [OPTIMISED] [SHARDS <n>] [APART <filter> <cost>]
#                     LIBS <libraries>...)
# NEEDS_CONTENT: the tests read the bundles the content kit makes (built first; their folders are passed in).
# OPTIMISED: the sanitizer build compiles the folder's test code at the -O1 of the code under test, with every
# check the test code otherwise has, for a folder whose time goes into its own work rather than into the code
# under test (the project's tests run regular expressions over every source of the tree: five times faster).
# APART: the cases the GoogleTest filter names run as a CTest test of their own, <name>_apart, of that COST
# (a few long cases then run beside the rest of the binary, in a process of their own).
function(obel_add_test_dir folder)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "NEEDS_CONTENT;OPTIMISED" "SHARDS" "LIBS;APART")
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  get_filename_component(_area ${folder} NAME)
  get_filename_component(subsystem ${folder} DIRECTORY)
  set(_name test_${subsystem}_${_area})
  file(GLOB _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT _srcs)
    message(FATAL_ERROR "tests/${folder} holds no test sources")
  endif()
  # The entry point is compiled once for every test binary.
  if(NOT TARGET obel_test_main)
    add_library(obel_test_main OBJECT ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp
      ${PROJECT_SOURCE_DIR}/tests/support/LogLines.cpp)
    target_link_libraries(obel_test_main PRIVATE engine GTest::gtest)
    if(OBEL_SANITIZE)
      # Test code, without the checks test code leaves out (as the test folders below), but optimised as the
      # code under test is: compiled once for every binary, and its log-line reader's regular expression
      # machinery is the copy a binary's link keeps (it comes first), which an OPTIMISED folder's own
      # matching then runs on.
      target_compile_options(obel_test_main PRIVATE ${OBEL_TEST_CODE_SANITIZE_OPTIONS})
    endif()
  endif()
  add_executable(${_name} ${_srcs} $<TARGET_OBJECTS:obel_test_main>)
  if(OBEL_UNITY_BUILD)
    # The folder's sources compile together in batches (see tests/CMakeLists.txt for the rule this sets).
    obel_unity_batches(${_name})
  endif()
  target_include_directories(${_name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  # Helpers the test folders of one subsystem share.
  if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/${subsystem}/support)
    target_include_directories(${_name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/${subsystem}/support)
  endif()
  if(OBEL_SANITIZE)
    # Test code itself is not optimised in the sanitizer build: the code under test keeps -O1, and the
    # assertion macros compile twice as fast without optimisation (CI builds this on two cores).
    # Nor does it carry the null-pointer and alignment checks, which cost about 40 % of a test batch's
    # compile time (every member access of every assertion is checked): a null pointer read in test code
    # still stops the run through the address sanitizer, and the code under test keeps every check.
    if(_arg_OPTIMISED)
      target_compile_options(${_name} PRIVATE ${OBEL_TEST_CODE_SANITIZE_OPTIONS})
    else()
      target_compile_options(${_name} PRIVATE -O0 ${OBEL_TEST_CODE_SANITIZE_OPTIONS})
    endif()
  endif()
  target_link_libraries(${_name} PRIVATE ${_arg_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${_name} PRIVATE OBEL_TEST_DATA_DIR="${dir}/data" OBEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(_arg_NEEDS_CONTENT)
    add_dependencies(${_name} content)
    target_compile_definitions(${_name} PRIVATE OBEL_CONTENT_BUNDLE_DIR="${OBEL_CONTENT_BUNDLE_DIR}" OBEL_CONTENT_TEST_BUNDLE_DIR="${OBEL_CONTENT_TEST_BUNDLE_DIR}")
  endif()
  if(NOT OBEL_TEST_PER_CASE)
    # One CTest test per binary: every case of the binary runs in one process, which saves the process and
    # GL start-up per case (the sanitizer build in CI spends most of its time there otherwise).
    # A long binary (SHARDS n) runs as n tests, each taking every n-th case (GoogleTest's sharding), so that
    # CTest spreads it over the cores instead of leaving it last on one. A fresh build folder has no timings
    # of an earlier run, so CTest would start the tests in the order they are named here: the shards' cost
    # puts them first, and the short tests fill the cores around them (on two cores in CI a shard started
    # last runs alone for minutes).
    if(_arg_SHARDS AND _arg_SHARDS GREATER 1)
      math(EXPR _last "${_arg_SHARDS} - 1")
      foreach(_shard RANGE ${_last})
        add_test(NAME ${_name}_${_shard} COMMAND ${_name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set(_env ${OBEL_TEST_ENV} "GTEST_TOTAL_SHARDS=${_arg_SHARDS}" "GTEST_SHARD_INDEX=${_shard}")
        set_tests_properties(${_name}_${_shard} PROPERTIES LABELS ${subsystem} TIMEOUT 1800 ENVIRONMENT "${_env}"
          COST 1000)
      endforeach()
      return()
    endif()
    set(_rest "")
    if(_arg_APART)
      list(GET _arg_APART 0 _filter)
      list(GET _arg_APART 1 _cost)
      add_test(NAME ${_name}_apart COMMAND ${_name} --gtest_brief=1 --gtest_filter=${_filter}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${_name}_apart PROPERTIES LABELS ${subsystem} TIMEOUT 1800 ENVIRONMENT "${OBEL_TEST_ENV}"
        COST ${_cost})
      set(_rest --gtest_filter=-${_filter})
    endif()
    add_test(NAME ${_name} COMMAND ${_name} --gtest_brief=1 ${_rest} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${_name} PROPERTIES LABELS ${subsystem} TIMEOUT 1800 ENVIRONMENT "${OBEL_TEST_ENV}")
    return()
  endif()
  gtest_discover_tests(${_name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${subsystem} TIMEOUT 600)
  # gtest_discover_tests keeps only the first entry of a list-valued property, so the environment is set
  # on the discovered tests by a file CTest includes after the discovery.
  set(_envfile ${CMAKE_CURRENT_BINARY_DIR}/${_name}_environment.cmake)
  file(WRITE ${_envfile}
    "if(${_name}_TESTS)\n  set_tests_properties(\${${_name}_TESTS} PROPERTIES ENVIRONMENT \"${OBEL_TEST_ENV}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_envfile})
endfunction()

# A fuzz target: with OBEL_FUZZ (clang) a libFuzzer binary; otherwise the target joins the one replay program
# (obel_add_fuzz_replay), which runs every file of a target's seed corpus through it, registered as a test
# of the target's name so the corpus is checked in CI.
function(obel_add_fuzzer name source)
  if(OBEL_FUZZ)
    add_executable(${name} ${source})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARGN})
  else()
    set_property(GLOBAL APPEND PROPERTY OBEL_FUZZ_REPLAY_TARGETS ${name})
    set_property(GLOBAL APPEND PROPERTY OBEL_FUZZ_REPLAY_SOURCES ${source})
    set_property(GLOBAL APPEND PROPERTY OBEL_FUZZ_REPLAY_LIBS ${ARGN})
  endif()
endfunction()

# The replay program of every target named to obel_add_fuzzer, `fuzz_replay <target> <file or folder>...`.
# Each of them was a program of its own, and each sanitizer compile and link of one repeated the engine's
# headers and libraries: their sources now compile together in batches (file-level names must differ across
# fuzz/), each target's entry points renamed after it, and one program links them all.
function(obel_add_fuzz_replay)
  if(OBEL_FUZZ)
    return()
  endif()
  get_property(_names GLOBAL PROPERTY OBEL_FUZZ_REPLAY_TARGETS)
  get_property(_sources GLOBAL PROPERTY OBEL_FUZZ_REPLAY_SOURCES)
  get_property(_libs GLOBAL PROPERTY OBEL_FUZZ_REPLAY_LIBS)
  if(NOT _names)
    return()
  endif()
  list(REMOVE_DUPLICATES _libs)
  set(_gen ${CMAKE_CURRENT_BINARY_DIR}/replay)
  set(_batch "")
  set(_batches "")
  set(_table "")
  set(_declarations "")
  set(_count 0)
  set(_index 0)
  list(LENGTH _names _total)
  foreach(_name _source IN ZIP_LISTS _names _sources)
    string(APPEND _batch "#define LLVMFuzzerTestOneInput obelFuzzOne_${_name}\n#define LLVMFuzzerInitialize obelFuzzInit_${_name}\n"
      "#include \"${_source}\"\n#undef LLVMFuzzerTestOneInput\n#undef LLVMFuzzerInitialize\n")
    string(APPEND _declarations "extern \"C\" int obelFuzzOne_${_name}(const uint8_t*, size_t);\n"
      "extern \"C\" __attribute__((weak)) int obelFuzzInit_${_name}(int*, char***);\n")
    string(APPEND _table "    {\"${_name}\", obelFuzzOne_${_name}, obelFuzzInit_${_name}},\n")
    math(EXPR _count "${_count} + 1")
    math(EXPR _done "${_index} * ${OBEL_UNITY_BATCH_SIZE} + ${_count}")
    if(_count EQUAL OBEL_UNITY_BATCH_SIZE OR _done EQUAL _total)
      set(_file ${_gen}/fuzz_batch_${_index}.cpp)
      file(CONFIGURE OUTPUT ${_file} CONTENT "// Written by the build: fuzz targets compiled together.\n${_batch}" @ONLY)
      list(APPEND _batches ${_file})
      set(_batch "")
      set(_count 0)
      math(EXPR _index "${_index} + 1")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${_gen}/FuzzTargets.h CONTENT
    "// Written by the build: every fuzz target of the replay program.\n#pragma once\n#include <cstddef>\n#include <cstdint>\n\n${_declarations}\nstruct FuzzTarget {\n    const char* name;\n    int (*testOneInput)(const uint8_t*, size_t);\n    int (*initialize)(int*, char***);\n};\n\ninline const FuzzTarget kFuzzTargets[] = {\n${_table}};\n" @ONLY)
  add_executable(fuzz_replay ${CMAKE_CURRENT_SOURCE_DIR}/replay_main.cpp ${_batches})
  target_include_directories(fuzz_replay PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${_gen})
  target_link_libraries(fuzz_replay PRIVATE ${_libs})
  if(OBEL_TESTS)
    foreach(_name ${_names})
      set(_corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${_name})
      if(EXISTS ${_corpus})
        add_test(NAME fuzz_replay_${_name} COMMAND fuzz_replay ${_name} ${_corpus})
        set_tests_properties(fuzz_replay_${_name} PROPERTIES LABELS fuzz ENVIRONMENT "${OBEL_TEST_ENV}")
      endif()
    endforeach()
  endif()
endfunction()
