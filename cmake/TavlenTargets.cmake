# Helpers that give every module, test executable, benchmark and fuzz target the same shape.
#
#   tavlen_add_module(<Module> [PUBLIC <libs...>] [PRIVATE <libs...>])
#       A static library named after the module, from every .cpp/.h below the calling folder.
#       The package's Sources folder is the include root: #include "<Module>/Sub/File.h".
#   tavlen_add_tests(<Module> [WIDGETS] [LIBS <libs...>] [PROPERTIES <name> <value>...])
#       <Module>Tests from every .cpp below the calling folder, linked with TestSupport, the test
#       main (an offscreen QGuiApplication; with WIDGETS an offscreen QApplication) and the module,
#       registered with CTest under the label <Module>; PROPERTIES are added to its CTest entries
#       (e.g. FIXTURES_REQUIRED). With TAVLEN_TESTS_PER_EXECUTABLE the executable is one CTest entry
#       that runs all its cases in one process; otherwise each case is an entry of its own.
#   tavlen_add_benchmark(<Module> [GUI] [WIDGETS] [LIBS <libs...>])
#       Bench<Module> from every .cpp below the calling folder, with the shared main of
#       Benchmarks/Common (a QCoreApplication; with GUI an offscreen QGuiApplication; with
#       WIDGETS an offscreen QApplication).
#   tavlen_add_fuzz_target(<name> SOURCES <files...> LIBS <libs...> CORPUS <dir>)
#       A fuzz target and a CTest case that replays its seed corpus once: a libFuzzer program with
#       TAVLEN_FUZZ, otherwise a program with the replay main of Fuzz/Common.
#
# Where CMAKE_UNITY_BUILD is on (the sanitizer presets) a target's sources are compiled in batches
# that share one translation unit, except for the targets of TAVLEN_SEPARATE_COMPILE_TARGETS.

set(TAVLEN_PCH_HEADERS
  <QtCore/QByteArray> <QtCore/QString> <QtCore/QObject> <QtCore/QList> <QtCore/QHash>
  <memory> <optional> <string> <vector> <functional> <variant> <chrono>)

# Targets compiled file by file even in a unity build: several of their files define the same
# internal name (an anonymous-namespace constant, fixture or case struct, e.g. `ioBufferBytes`,
# `Fixture`, `Case`, `inf`; BenchAudioCore's own `Player` beside AudioCore's), which one shared
# translation unit refuses. Renaming those lets a target leave the list.
set(TAVLEN_SEPARATE_COMPILE_TARGETS
  AudioCore MusicAssistantKit AudioCoreTests MusicAssistantKitTests SkinKitTests SupportTests
  BenchAudioCore WindowDockingTests)

function(tavlen_unity_build target)
  if(target IN_LIST TAVLEN_SEPARATE_COMPILE_TARGETS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  endif()
endfunction()

# Bounds on one CTest entry, so a hang fails the run instead of eating its time: one test case,
# and one whole test executable (TAVLEN_TESTS_PER_EXECUTABLE) under the slowest sanitizer.
set(TAVLEN_CASE_TIMEOUT 120)
set(TAVLEN_EXECUTABLE_TIMEOUT 1500)

function(tavlen_add_module name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  get_filename_component(include_root ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  target_include_directories(${name} PUBLIC ${include_root})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  target_precompile_headers(${name} PRIVATE ${TAVLEN_PCH_HEADERS})
  tavlen_unity_build(${name})
endfunction()

function(tavlen_add_tests module)
  # OWN_PROCESS: test suites (name prefixes) that run in a process of their own where the cases
  # of an executable otherwise share one: they rely on process-wide state that an earlier case's
  # use would fix (libdbus keeps the first system bus address it read).
  # OWN_PROCESS_NO_LEAK_CHECK: the same, with the leak check off, for suites whose test doubles
  # meet a leak inside Qt (a virtual D-Bus object registered for its sub-paths from another
  # thread leaves Qt's adaptor connector without a parent).
  cmake_parse_arguments(ARG "WIDGETS" "" "LIBS;PROPERTIES;OWN_PROCESS;OWN_PROCESS_NO_LEAK_CHECK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target ${module}Tests)
  add_executable(${target} ${sources})
  if(ARG_WIDGETS)
    set(main TestMainWidgets)
  else()
    set(main TestMain)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${module} ${main} TestSupport ${ARG_LIBS})
  target_precompile_headers(${target} PRIVATE ${TAVLEN_PCH_HEADERS} <gtest/gtest.h>)
  tavlen_unity_build(${target})

  set(environment "QT_QPA_PLATFORM=offscreen")
  if(TAVLEN_THREAD_SANITIZER)
    # Only the executables of the list in the top-level CMakeLists.txt, and only their
    # concurrency cases, run in the thread-sanitizer build.
    if(NOT target IN_LIST TAVLEN_THREAD_SANITIZER_TESTS)
      return()
    endif()
    add_dependencies(thread_sanitizer_tests ${target})
    add_test(NAME ${target} COMMAND ${target} --gtest_filter=${TAVLEN_THREAD_SANITIZER_FILTER})
    set_tests_properties(${target} PROPERTIES LABELS "${module};ThreadSanitizer" ENVIRONMENT "${environment}"
      TIMEOUT ${TAVLEN_EXECUTABLE_TIMEOUT} ${ARG_PROPERTIES})
  elseif(TAVLEN_TESTS_PER_EXECUTABLE)
    # One process for all cases: start-up is paid once. --gtest_brief prints only failures.
    set(excluded "")
    foreach(suite IN LISTS ARG_OWN_PROCESS ARG_OWN_PROCESS_NO_LEAK_CHECK)
      set(suite_environment "${environment}")
      if(suite IN_LIST ARG_OWN_PROCESS_NO_LEAK_CHECK)
        list(APPEND suite_environment "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
      endif()
      add_test(NAME ${target}.${suite} COMMAND ${target} --gtest_brief=1 --gtest_filter=${suite}*)
      set_tests_properties(${target}.${suite} PROPERTIES LABELS ${module} ENVIRONMENT "${suite_environment}"
        TIMEOUT ${TAVLEN_EXECUTABLE_TIMEOUT} ${ARG_PROPERTIES})
      list(APPEND excluded "${suite}*")
    endforeach()
    set(filter "")
    if(excluded)
      list(JOIN excluded ":" patterns)
      set(filter --gtest_filter=-${patterns})
    endif()
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1 ${filter})
    set_tests_properties(${target} PROPERTIES LABELS ${module} ENVIRONMENT "${environment}"
      TIMEOUT ${TAVLEN_EXECUTABLE_TIMEOUT} ${ARG_PROPERTIES})
  else()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${module}
                 ENVIRONMENT "${environment}"
                 TIMEOUT ${TAVLEN_CASE_TIMEOUT}
                 ${ARG_PROPERTIES})
  endif()
endfunction()

function(tavlen_add_benchmark module)
  cmake_parse_arguments(ARG "GUI;WIDGETS" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target Bench${module})
  add_executable(${target} ${sources})
  if(ARG_WIDGETS)
    set(main BenchMainWidgets)
  elseif(ARG_GUI)
    set(main BenchMainGui)
  else()
    set(main BenchMain)
  endif()
  target_link_libraries(${target} PRIVATE ${module} ${main} benchmark::benchmark ${ARG_LIBS})
  tavlen_unity_build(${target})
endfunction()

function(tavlen_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(TAVLEN_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    set(replay -runs=0)
  else()
    target_link_libraries(${name} PRIVATE FuzzReplayMain)
    set(replay)
  endif()
  add_dependencies(fuzz_targets ${name})
  if(ARG_CORPUS)
    add_test(NAME ${name}.corpus COMMAND ${name} ${replay} ${ARG_CORPUS})
    set_tests_properties(${name}.corpus PROPERTIES LABELS Fuzz
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${TAVLEN_CASE_TIMEOUT})
  endif()
endfunction()
