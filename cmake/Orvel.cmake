# orvel_add_library(<folder> SOURCES ... LINKS ...): one static library per folder.
function(orvel_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(orvel_${name} STATIC ${ARG_SOURCES})
    target_include_directories(orvel_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(orvel_${name} PUBLIC ${ARG_LINKS})
    target_compile_options(orvel_${name} PRIVATE -Wall -Wextra)
    if(ORVEL_UNITY_BUILD)
        set_target_properties(orvel_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
    target_precompile_headers(orvel_${name} PRIVATE <QtCore>)
endfunction()

# orvel_add_tests(<folder> SOURCES ... LINKS ...): one test executable per folder.
function(orvel_add_tests name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_executable(${name}_tests ${ARG_SOURCES})
    target_link_libraries(${name}_tests PRIVATE ${ARG_LINKS} orvel_testsupport GTest::gtest
                                                GTest::gmock)
    target_compile_options(${name}_tests PRIVATE -Wall -Wextra)
    if(ORVEL_UNITY_BUILD)
        set_target_properties(${name}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
    target_precompile_headers(${name}_tests PRIVATE <QtCore> <QtSql> <gtest/gtest.h>
                              ${PROJECT_SOURCE_DIR}/testsupport/printers.h)
    add_test(NAME ${name} COMMAND ${name}_tests)
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
        TIMEOUT 1200)
endfunction()
