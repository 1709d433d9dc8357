# Helpers that give every module, test executable, benchmark and fuzz target the same shape.
#
#   tavlen_add_module(<Module> [PUBLIC <libs...>] [PRIVATE <libs...>])
#       A static library named after the module, from every .cpp/.h below the calling folder.
#       The package's Sources folder is the include root: #include "<Module>/Sub/File.h".
#   tavlen_add_tests(<Module> [LIBS <libs...>] [PROPERTIES <name> <value>...])
#       <Module>Tests from every .cpp below the calling folder, linked with TestSupport and the
#       module, registered with CTest under the label <Module>; PROPERTIES are added to every
#       test case (e.g. FIXTURES_REQUIRED).
#   tavlen_add_benchmark(<Module> [GUI] [LIBS <libs...>])
#       Bench<Module> from every .cpp below the calling folder, with the shared main of
#       Benchmarks/Common (a QCoreApplication; with GUI an offscreen QGuiApplication).
#   tavlen_add_fuzz_target(<name> SOURCES <files...> LIBS <libs...> CORPUS <dir>)
#       A libFuzzer program and a CTest case that replays its seed corpus once.

set(TAVLEN_PCH_HEADERS
  <QtCore/QByteArray> <QtCore/QString> <QtCore/QObject> <QtCore/QList> <QtCore/QHash>
  <memory> <optional> <string> <vector> <functional> <variant> <chrono>)

function(tavlen_add_module name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  get_filename_component(include_root ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  target_include_directories(${name} PUBLIC ${include_root})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  target_precompile_headers(${name} PRIVATE ${TAVLEN_PCH_HEADERS})
endfunction()

function(tavlen_add_tests module)
  cmake_parse_arguments(ARG "" "" "LIBS;PROPERTIES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target ${module}Tests)
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${module} TestSupport ${ARG_LIBS})
  target_precompile_headers(${target} PRIVATE ${TAVLEN_PCH_HEADERS} <gtest/gtest.h>)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${module}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300
               ${ARG_PROPERTIES})
endfunction()

function(tavlen_add_benchmark module)
  cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target Bench${module})
  add_executable(${target} ${sources})
  if(ARG_GUI)
    set(main BenchMainGui)
  else()
    set(main BenchMain)
  endif()
  target_link_libraries(${target} PRIVATE ${module} ${main} benchmark::benchmark ${ARG_LIBS})
endfunction()

function(tavlen_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
  add_dependencies(fuzz_targets ${name})
  if(ARG_CORPUS)
    add_test(NAME ${name}.corpus COMMAND ${name} -runs=0 ${ARG_CORPUS})
    set_tests_properties(${name}.corpus PROPERTIES LABELS Fuzz
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
