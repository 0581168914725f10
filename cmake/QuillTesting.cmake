# quill_test(<name> SOURCES ... LIBS ...)
#   One GoogleTest executable, registered with CTest as one test.
# quill_fuzz(<name> SOURCES ... LIBS ... [SEEDS <dir>])
#   One libFuzzer target; CTest runs it for QUILL_FUZZ_SECONDS on a scratch
#   corpus seeded from <dir>, and replays every file in fuzz/regress/<name>/.
find_package(GTest REQUIRED)

function(quill_test name)
  cmake_parse_arguments(Q "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${Q_SOURCES})
  target_link_libraries(${name} PRIVATE ${Q_LIBS} platform_testing quill_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE QUILL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUILL_BIN_DIR="${QUILL_BIN_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QUILLERY_DISPLAY=headless;ASAN_OPTIONS=detect_leaks=1")
endfunction()

function(quill_fuzz name)
  cmake_parse_arguments(Q "" "SEEDS" "SOURCES;LIBS" ${ARGN})
  if(NOT QUILL_FUZZ)
    return()
  endif()
  add_executable(${name} ${Q_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${Q_LIBS})
  set(scratch ${PROJECT_BINARY_DIR}/fuzz-corpus/${name})
  set(seeds "")
  if(Q_SEEDS)
    set(seeds ${Q_SEEDS})
  endif()
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/run-fuzzer.sh $<TARGET_FILE:${name}> ${scratch}
                   ${QUILL_FUZZ_SECONDS} "${seeds}" ${PROJECT_SOURCE_DIR}/fuzz/regress/${name})
  set_tests_properties(${name} PROPERTIES LABELS fuzz ENVIRONMENT "QUILLERY_DISPLAY=headless")
endfunction()

# quill_library(<name> [SHARED] SOURCES ... INCLUDES ... LIBS ...)
#   A static library of the given sources (shared with SHARED), or an interface
#   library while the folder has none yet, with its include folders and
#   dependencies attached. Its users are compiled as C++20 too.
function(quill_library name)
  cmake_parse_arguments(Q "SHARED" "" "SOURCES;INCLUDES;LIBS" ${ARGN})
  if(Q_SOURCES)
    if(Q_SHARED)
      add_library(${name} SHARED ${Q_SOURCES})
    else()
      add_library(${name} STATIC ${Q_SOURCES})
    endif()
    target_include_directories(${name} PUBLIC ${Q_INCLUDES})
    target_link_libraries(${name} PUBLIC ${Q_LIBS})
    target_compile_features(${name} PUBLIC cxx_std_20)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${Q_INCLUDES})
    target_link_libraries(${name} INTERFACE ${Q_LIBS})
    target_compile_features(${name} INTERFACE cxx_std_20)
  endif()
endfunction()
