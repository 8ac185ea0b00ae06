# zolvek_add_test(NAME SOURCES a.cpp... [LIBS lib...] [LABELS label...] [SANITIZE])
# One Qt Test executable registered with CTest, run headless, in a UTF-8 locale (Qt 6.8 warns on
# standard error under any other, which tests reading a tool's standard error would take for the
# tool's own words); a test wanting Turkish settings sets them itself. Tests labelled e2e run alone;
# tests marked SANITIZE also run in the AddressSanitizer/UndefinedBehaviorSanitizer
# configuration (target sanitize-tests).
if(NOT TARGET sanitize-tests)
  add_custom_target(sanitize-tests)
endif()

function(zolvek_add_test name)
  cmake_parse_arguments(ARG "SANITIZE" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  # Qt 6.8's QTRY_* macros narrow their std::chrono timeout to int inside the macro itself, so
  # each use would warn under -Wconversion: the tests of such a Qt build without it.
  if(Qt6_VERSION VERSION_GREATER_EQUAL 6.8)
    target_compile_options(${name} PRIVATE -Wno-conversion)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set(labels ${ARG_LABELS})
  # Under a cross build's emulator (qemu-user) a test takes ten to twelve times as long.
  set(timeout 300)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(timeout 3600)
  endif()
  if(ARG_SANITIZE)
    list(APPEND labels sanitize)
    add_dependencies(sanitize-tests ${name})
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZOLVEK_SHARED_TESTDATA=${ZOLVEK_SHARED_TESTDATA};LANG=C.UTF-8"
    LABELS "${labels}"
    TIMEOUT ${timeout})
  # Real-time checks against a real X server or compositor run alone, so that a busy machine
  # running the other suites in parallel cannot make them miss their seconds.
  if("e2e" IN_LIST labels)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
