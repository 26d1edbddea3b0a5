# Helpers shared by every folder's CMakeLists.txt.
#
# engine_library(<target> [DEPS <targets...>]) globs the folder's .cpp files,
# recursively, skipping sub-folders that are libraries of their own (they hold
# a CMakeLists.txt). Includes are written from src/: "Global/Malloc2/Malloc2.h".
#
# engine_test(<target> [TIMEOUT <seconds>] [CASE_SUITES <suites...>]
# [DEPS <targets...>]) does the same for a test folder and registers its
# GoogleTest suites with CTest, one entry per suite, or per case for the
# CASE_SUITES (each case may take TIMEOUT seconds, 300 unless given).

function(engine_add_subdirectories root)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${root}/*/CMakeLists.txt")
    list(SORT lists)
    foreach(l IN LISTS lists)
        get_filename_component(dir "${l}" DIRECTORY)
        add_subdirectory("${dir}")
    endforeach()
endfunction()

function(_engine_folder_sources out)
    file(GLOB_RECURSE all CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
    file(GLOB_RECURSE nested CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
    set(result "")
    foreach(src IN LISTS all)
        set(skip FALSE)
        foreach(n IN LISTS nested)
            get_filename_component(ndir "${n}" DIRECTORY)
            string(FIND "${src}" "${ndir}/" pos)
            if(pos EQUAL 0)
                set(skip TRUE)
            endif()
        endforeach()
        if(NOT skip)
            list(APPEND result "${src}")
        endif()
    endforeach()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The standard headers most engine files include, parsed once for every
# library (call it before adding the libraries): they are about two thirds of
# a typical file's compile time, and they never change within a build.
set(ENGINE_PCH_HEADERS
    <algorithm> <atomic> <cctype> <cerrno> <cfloat> <chrono> <climits> <cmath> <cstdarg> <cstddef>
    <cstdint> <cstdio> <cstdlib> <cstring> <deque> <functional> <list> <map> <memory> <mutex>
    <string> <unordered_map> <vector>)

function(engine_library_pch)
    add_library(engine_library_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/LibraryPch.cpp)
    target_precompile_headers(engine_library_pch PRIVATE ${ENGINE_PCH_HEADERS})
    if(ENGINE_BUILD_FUZZ AND NOT ENGINE_BUILD_TESTS)
        set_target_properties(engine_library_pch PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endif()
endfunction()

# Unity build (ENGINE_UNITY_BUILD): one compiler run per batch of a target's
# files, so the headers they share are parsed once per batch.
function(_engine_unity target batch)
    if(ENGINE_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    endif()
endfunction()

# The folder's files that use a file-local name another of its files uses too
# (a helper, a constant): each compiles on its own in a unity build.
function(engine_unity_skip)
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

function(engine_library target)
    cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
    _engine_folder_sources(srcs)
    foreach(pattern IN LISTS A_EXCLUDE)
        list(FILTER srcs EXCLUDE REGEX "${pattern}")
    endforeach()
    add_library(${target} STATIC ${srcs})
    if(ENGINE_BUILD_FUZZ AND NOT ENGINE_BUILD_TESTS)
        # a fuzz-only tree builds only what its targets link
        set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endif()
    target_precompile_headers(${target} REUSE_FROM engine_library_pch)
    _engine_unity(${target} ${ENGINE_UNITY_LIBRARY_BATCH})
    if(ENGINE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # As in the test programs: a batch is one file to GCC, so a type of one
        # file's anonymous namespace looks like a header's to the next file.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# Flags of every test program (and of the one that builds their shared
# precompiled header, which must match them):
# - each test suite starts its program afresh, so the programs are linked at a
#   fixed address: a position-independent one spends a quarter of a
#   sanitizer build's start-up relocating itself;
# - the optimised tree tests the optimised engine; the test code itself builds
#   at -Og, a third faster than at -O1, which keeps the optimiser's data-flow
#   warnings; in the sanitizer tree, where the engine is built at -O1, the
#   test code stays at -O0, which builds faster there and runs little of the
#   time;
# - test code never runs under the fuzzer, so it goes without the fuzzer's
#   coverage counters, which only slow its build and its runs.
function(_engine_test_flags target)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_link_options(${target} PRIVATE -no-pie)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og> $<$<CONFIG:Debug>:-O0>)
    if(ENGINE_BUILD_FUZZ)
        target_compile_options(${target} PRIVATE -fno-sanitize-coverage=inline-8bit-counters,pc-table)
    endif()
endfunction()

# The program that builds the test programs' shared precompiled header (call
# it before adding the tests). Its flags must be those of every test program;
# the programs' own definitions (the source folder) are left out of it, so
# each may add its own.
function(engine_test_pch)
    add_executable(engine_test_pch ${CMAKE_SOURCE_DIR}/cmake/TestPch.cpp)
    target_link_libraries(engine_test_pch PRIVATE GTest::gtest GTest::gtest_main Threads::Threads)
    _engine_test_flags(engine_test_pch)
    target_precompile_headers(engine_test_pch PRIVATE <gtest/gtest.h>)
endfunction()

# Sanitizer builds: the leak checker's defaults (cmake/LeakCheckDefaults.cpp)
# go into every program the tests run.
function(engine_leak_check_defaults target)
    if(ENGINE_SANITIZE)
        target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/LeakCheckDefaults.cpp)
        set_source_files_properties(${CMAKE_SOURCE_DIR}/cmake/LeakCheckDefaults.cpp TARGET_DIRECTORY ${target}
                                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
endfunction()

function(engine_test target)
    cmake_parse_arguments(A "" "TIMEOUT" "DEPS;CASE_SUITES" ${ARGN})
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 300)
    endif()
    _engine_folder_sources(srcs)
    add_executable(${target} ${srcs})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
    _engine_test_flags(${target})
    # Every test file includes the framework. One precompiled header serves
    # all test programs: built once per program, it cost more than it saved.
    target_precompile_headers(${target} REUSE_FROM engine_test_pch)
    # Each test file alone spends seconds on the framework's templates and the
    # engine's headers; compiled in batches, that cost is paid once per batch.
    _engine_unity(${target} ${ENGINE_UNITY_TEST_BATCH})
    if(ENGINE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # A batch includes the test files, so GCC takes each file's fixture in
        # an anonymous namespace for one declared in a header.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    engine_leak_check_defaults(${target})
    # Test data made by the build (or committed text fixtures) lives beside the sources.
    target_compile_definitions(${target} PRIVATE ENGINE_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    # One CTest entry per suite (per case for CASE_SUITES), written when the
    # program is built: see cmake/SuiteTests.cmake.
    set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    # A change of the script (the entries' environment) links the program
    # again, so its entries are written anew.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/SuiteTests.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>" -D "CTEST_FILE=${ctest_file}"
                -D "TIMEOUT=${A_TIMEOUT}" -D "WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
                -D "CASE_SUITES=${A_CASE_SUITES}" -D "SHADER_CACHE=${CMAKE_BINARY_DIR}/mesa-shader-cache"
                -P ${CMAKE_SOURCE_DIR}/cmake/SuiteTests.cmake
        BYPRODUCTS ${ctest_file}
        VERBATIM)
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake"
         "if(EXISTS \"${ctest_file}\")\n  include(\"${ctest_file}\")\nelse()\n"
         "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
endfunction()

# The program that builds the benchmarks' shared precompiled header: the
# library header's standard headers and the benchmark framework, which are
# over half of a benchmark file's compile time (call it before adding them).
function(engine_bench_pch)
    add_executable(engine_bench_pch ${CMAKE_SOURCE_DIR}/cmake/BenchPch.cpp)
    target_link_libraries(engine_bench_pch PRIVATE benchmark::benchmark Threads::Threads)
    target_precompile_headers(engine_bench_pch PRIVATE ${ENGINE_PCH_HEADERS} <benchmark/benchmark.h>)
endfunction()

function(engine_bench target)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${target} ${A_SOURCES})
    target_precompile_headers(${target} REUSE_FROM engine_bench_pch)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
    target_link_libraries(${target} PRIVATE ${A_DEPS} benchmark::benchmark Threads::Threads)
    # The side-effect check runs every program registered here.
    set_property(GLOBAL APPEND PROPERTY ENGINE_BENCHMARKS ${target})
endfunction()

function(engine_fuzz target)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${target} ${A_SOURCES})
    target_link_libraries(${target} PRIVATE ${A_DEPS})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endfunction()
