# Run after a test program is built (cmake -P): lists its test cases and
# writes the CTest file that runs them, one process per test suite. A test
# program's start and exit (the dynamic loader, the static tables, under the
# sanitizers their heap and the leak check) cost more than most test cases,
# so one process per case spent most of the suite's time starting programs.
# Suites named in CASE_SUITES (long cases, such as whole program runs) keep
# one process per case, so they still spread over the cores.
#
# Inputs: TEST_EXECUTABLE, CTEST_FILE, TIMEOUT (seconds per case),
# WORKING_DIR, CASE_SUITES (a ;-list), SHADER_CACHE (a folder).
cmake_policy(SET CMP0057 NEW)

execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIR}"
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE listing_errors
                RESULT_VARIABLE result
                TIMEOUT 120)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}\n${listing_errors}")
endif()

# The listing: "Suite." lines, then "  Case" lines; either may end in a
# "  # GetParam() = ..." comment.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "  #.*$" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
        set(suite "${CMAKE_MATCH_1}")
        list(APPEND suites "${suite}")
        set(cases_${suite} "")
    elseif(line MATCHES "^  ([^ ]+)$" AND suite)
        list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
    endif()
endforeach()

# Every test that starts the software OpenGL shares one shader cache: each
# starts with empty user folders, and compiling the same programs again in
# every test cost a tenth of an OpenGL program run. The program picks its
# settings as on a player's machine (on a software OpenGL its own cheaper
# preset); a test about a pass that preset switches off sets the pass on by
# name (PassesOn in the program runs' fixture) and says why.
set(environment "ENVIRONMENT [==[MESA_SHADER_CACHE_DIR=${SHADER_CACHE}]==]")

set(out "")
foreach(suite IN LISTS suites)
    set(cases "")
    foreach(case IN LISTS cases_${suite})
        if(NOT case MATCHES "^DISABLED_")
            list(APPEND cases "${case}")
        endif()
    endforeach()
    list(LENGTH cases count)
    if(count EQUAL 0 OR suite MATCHES "^DISABLED_")
        continue()
    endif()
    if(suite IN_LIST CASE_SUITES)
        foreach(case IN LISTS cases)
            set(name "${suite}.${case}")
            string(APPEND out "add_test([=[${name}]=] [==[${TEST_EXECUTABLE}]==] [=[--gtest_filter=${name}]=])\n")
            string(APPEND out "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==] "
                              "TIMEOUT ${TIMEOUT} SKIP_REGULAR_EXPRESSION [=[\\[  SKIPPED \\]]=] ${environment})\n")
        endforeach()
    else()
        # A suite may take the cases' time together; a hang still ends.
        math(EXPR suite_timeout "${TIMEOUT} + 30 * ${count}")
        string(APPEND out "add_test([=[${suite}]=] [==[${TEST_EXECUTABLE}]==] [=[--gtest_filter=${suite}.*]=])\n")
        # No skip rule: a skipped case beside a failed one must not hide it.
        string(APPEND out "set_tests_properties([=[${suite}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==] "
                          "TIMEOUT ${suite_timeout} ${environment})\n")
    endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${out}")
