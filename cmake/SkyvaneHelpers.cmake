# Adds every direct sub-folder of the current source folder that has a CMakeLists.txt,
# so that a new test, bench or fuzz folder needs no edit of a shared file.
function(skyvane_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# skyvane_gtest(NAME tst_x SOURCES a.cpp b.cpp LIBS lib1 lib2 [QT])
# QT: link the shared test main that creates a QGuiApplication (offscreen) before the tests run.
function(skyvane_gtest)
  cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE skyvane_testmain ${T_LIBS} GTest::gmock)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  endif()
  target_link_options(${T_NAME} PRIVATE "LINKER:--no-as-needed")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${SKYVANE_TEST_ENV}" TIMEOUT 120)
endfunction()

# skyvane_fuzzer(NAME fuzz_x SOURCES a.cpp LIBS lib): a libFuzzer target (fuzz preset, clang),
# built with AddressSanitizer and UndefinedBehaviorSanitizer. Output: build/fuzz/bin/fuzz_x.
function(skyvane_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()

# skyvane_bench(NAME bench_x SOURCES a.cpp LIBS lib): a Google Benchmark program (not run by CI).
function(skyvane_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# skyvane_qml_header_dirs(TARGET sources...): Qt 6.4's generated QML type registration of a module
# (<target>_qmltyperegistrations.cpp) includes each header by its bare file name (QTBUG-93443).
# That one file gets the folders of the target's headers, whose names must therefore be unique.
function(skyvane_qml_header_dirs target)
  set(dirs "")
  set(names "")
  foreach(source IN LISTS ARGN)
    if(source MATCHES "\\.h$")
      get_filename_component(dir ${source} DIRECTORY)
      get_filename_component(name ${source} NAME)
      if(name IN_LIST names)
        message(FATAL_ERROR "Two headers of ${target} are named ${name}; its QML type registration needs unique names")
      endif()
      list(APPEND names ${name})
      list(APPEND dirs ${dir})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set_source_files_properties(${binary_dir}/${target}_qmltyperegistrations.cpp
    TARGET_DIRECTORY ${target} PROPERTIES INCLUDE_DIRECTORIES "${dirs}")
endfunction()
