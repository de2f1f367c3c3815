# What keeps a target's compilation cheap: unity batches and precompiled headers (see the top
# CMakeLists). A batch is a file of the build folder that includes ORVEL_UNITY_BATCH sources by
# their path in the source tree ("system/ut02_dm.cpp"), so two clones of one commit make the
# same batch files and the compiler cache serves the second (CMake's own unity files name the
# sources by absolute path). Its sources are then headers to GCC, whose warning about test
# fixtures in an unnamed namespace is meaningless here.
#
# The target's moc output (automoc's mocs_compilation.cpp, which includes the moc file of every
# header with Q_OBJECT) is compiled inside the last batch, by a path relative to the batch, so no
# target pays a compilation of its own for it that parses the Qt headers again.
#
# Precompiled headers: off by default (ORVEL_PRECOMPILED_HEADERS); when on, one for the
# libraries and one for the tests (orvel_precompiled_headers below), every target reusing the
# one of its kind.
#
# moc runs through cmake/moc.sh.in, which gives it only the project's include folders: its
# output is the same, in a twentieth of the time (orvel_moc below).
# orvel_test_code: how the test code (the tests, their support) is compiled: at -O0 in the
# Release build, its batches compiled in a tenth less CPU than at -O1 and the code under test, in
# the libraries, keeps its flags. Every test sees the printers of our types (testsupport/printers.h,
# named by its path in the source tree so no command names the clone's folder).
#
# orvel_precompiled_headers(): with ORVEL_PRECOMPILED_HEADERS on, the two precompiled headers,
# each made once by a target of its own that compiles nothing else: the libraries' (Qt Core)
# and the tests' (Qt Core and Sql, GoogleTest, and the printers). GCC takes a precompiled header
# only when the flags and the macros defined when it was made are as they were: every library
# and every test is built with the same flags, and each maker links the Qt modules (whose
# QT_<MODULE>_LIB macros the headers test) that every target of its kind links. The warning
# -Winvalid-pch (CMake's) says when a compilation could not use it. Off by default: each
# compilation that loads a precompiled header of 130-270 MB pays 3-5 s of page faults and
# instantiations for it, more than parsing what its batch includes costs (docs/architecture.md).
function(orvel_precompiled_headers)
    add_library(orvel_test_code INTERFACE)
    target_compile_options(orvel_test_code INTERFACE $<$<CONFIG:Release>:-O0>)
    if(NOT ORVEL_PRECOMPILED_HEADERS OR CMAKE_DISABLE_PRECOMPILE_HEADERS)
        target_compile_options(orvel_test_code INTERFACE -include testsupport/printers.h)
        return()
    endif()
    set(_empty ${PROJECT_BINARY_DIR}/pch/empty.cpp)
    file(CONFIGURE OUTPUT ${_empty} CONTENT "// Only the precompiled header is made here.\n")
    add_library(orvel_pch_libraries OBJECT ${_empty})
    target_link_libraries(orvel_pch_libraries PRIVATE Qt6::Core)
    add_library(orvel_pch_tests OBJECT ${_empty})
    target_link_libraries(orvel_pch_tests PRIVATE orvel_test_code)
    # Not Qt6::Test: it defines QT_TESTCASE_BUILDDIR as each test's own folder, which GCC would
    # find changed; none of these headers uses it.
    target_link_libraries(orvel_pch_tests PRIVATE Qt6::Core Qt6::Sql Qt6::Widgets
                                                  GTest::gtest GTest::gmock)
    target_include_directories(orvel_pch_tests PRIVATE ${PROJECT_SOURCE_DIR})
    foreach(_t orvel_pch_libraries orvel_pch_tests)
        set_target_properties(${_t} PROPERTIES AUTOMOC OFF)
    endforeach()
    target_precompile_headers(orvel_pch_libraries PRIVATE <QtCore>)
    # printers.h by its path in the source tree (found through the include path), so the
    # generated header names no absolute path and a second clone's hits the compiler cache.
    target_precompile_headers(orvel_pch_tests PRIVATE <QtCore> <QtSql> <gtest/gtest.h>
                              <testsupport/printers.h>)
endfunction()

# orvel_linker(): every program and plug-in links with the fastest linker installed: mold, else
# lld, else gold, else the compiler's default (ORVEL_LINKER names one to use instead). The
# default linker took several times their CPU on these large static links; the linker changes
# neither the code nor its optimisation.
function(orvel_linker)
    set(ORVEL_LINKER "" CACHE STRING "Linker for the programs and tests (mold, lld, gold); empty: the fastest installed")
    include(CheckLinkerFlag)
    if(ORVEL_LINKER)
        set(_candidates ${ORVEL_LINKER})
    else()
        set(_candidates mold lld gold)
    endif()
    foreach(_l IN LISTS _candidates)
        check_linker_flag(CXX "-fuse-ld=${_l}" ORVEL_LINKER_${_l}_WORKS)
        if(ORVEL_LINKER_${_l}_WORKS)
            message(STATUS "Linking with ${_l}")
            add_link_options(-fuse-ld=${_l})
            return()
        endif()
    endforeach()
    if(ORVEL_LINKER)
        message(FATAL_ERROR "The linker ${ORVEL_LINKER} (ORVEL_LINKER) does not work here.")
    endif()
endfunction()

# orvel_moc(): the moc that automoc runs for our libraries (cmake/moc.sh.in), in the build folder.
function(orvel_moc)
    get_target_property(ORVEL_REAL_MOC Qt6::moc IMPORTED_LOCATION)
    if(NOT ORVEL_REAL_MOC)
        get_target_property(ORVEL_REAL_MOC Qt6::moc IMPORTED_LOCATION_RELEASE)
    endif()
    set(_moc ${PROJECT_BINARY_DIR}/pch/moc.sh)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/moc.sh.in ${_moc} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
    set_property(GLOBAL PROPERTY ORVEL_MOC ${_moc})
endfunction()

# _orvel_build_cost(<target> PCH <headers...>) makes the precompiled header of its kind;
# _orvel_build_cost(<target> REUSE <host>) reuses the one <host> makes.
function(_orvel_build_cost target mode)
    get_target_property(_automoc ${target} AUTOMOC)
    if(_automoc)
        get_property(_moc GLOBAL PROPERTY ORVEL_MOC)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${_moc})
    endif()
    if(ORVEL_UNITY_BUILD)
        get_target_property(_sources ${target} SOURCES)
        set(_batches "")
        set(_batch "")
        set(_count 0)
        foreach(_s IN LISTS _sources)
            if(NOT _s MATCHES "\\.cpp$")
                continue()
            endif()
            get_filename_component(_path "${_s}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
            file(RELATIVE_PATH _path ${PROJECT_SOURCE_DIR} ${_path})
            set_source_files_properties(${_s} PROPERTIES HEADER_FILE_ONLY ON)
            string(APPEND _batch "#include \"${_path}\"\n")
            math(EXPR _count "${_count} + 1")
            if(_count EQUAL ORVEL_UNITY_BATCH)
                list(APPEND _batches "${_batch}")
                set(_batch "")
                set(_count 0)
            endif()
        endforeach()
        if(_count GREATER 0 OR NOT _batches)
            list(APPEND _batches "${_batch}")
        endif()
        # The moc output joins the last batch; automoc then compiles nothing of its own.
        get_target_property(_automoc ${target} AUTOMOC)
        if(_automoc)
            set(_mocs ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp)
            set_source_files_properties(${_mocs} PROPERTIES HEADER_FILE_ONLY ON GENERATED ON)
            list(POP_BACK _batches _last)
            list(APPEND _batches "${_last}#include \"../${target}_autogen/mocs_compilation.cpp\"\n")
        endif()
        set(_number 0)
        foreach(_text IN LISTS _batches)
            _orvel_write_batch(${target} ${_number} "${_text}")
            math(EXPR _number "${_number} + 1")
        endforeach()
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    if(NOT TARGET orvel_pch_libraries)
        # No precompiled headers (ORVEL_PRECOMPILED_HEADERS off).
    elseif(mode STREQUAL "REUSE")
        target_precompile_headers(${target} REUSE_FROM ${ARGN})
    else()
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

function(_orvel_write_batch target number text)
    set(_file ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${number}.cpp)
    file(CONFIGURE OUTPUT ${_file} CONTENT "${text}")
    target_sources(${target} PRIVATE ${_file})
endfunction()

# orvel_add_library(<name> SOURCES ... LINKS ...): a static library orvel_<name>. A folder gives
# its services as orvel_<folder>_core (Qt Core and Sql, report layouts with Qt Gui; never
# Widgets) and its screens as orvel_<folder>; orvel_foundation and orvel_platform_core are
# services too. orvel_check_layers() at the end of the top CMakeLists enforces it.
function(orvel_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(orvel_${name} STATIC ${ARG_SOURCES})
    file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(_sources "")
    foreach(_s IN LISTS ARG_SOURCES)
        if(NOT IS_ABSOLUTE "${_s}")
            list(APPEND _sources "${_folder}/${_s}")
        endif()
    endforeach()
    list(JOIN _sources "," _sources)
    set_property(GLOBAL APPEND PROPERTY ORVEL_LIBRARY_MANIFEST
                 "${name}|${_folder}|${_sources}|${ORVEL_LEVEL}")
    target_include_directories(orvel_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(orvel_${name} PUBLIC ${ARG_LINKS})
    target_compile_options(orvel_${name} PRIVATE -Wall -Wextra)
    _orvel_build_cost(orvel_${name} REUSE orvel_pch_libraries)
endfunction()

# orvel_add_tests(<folder> SOURCES ... LINKS ...): one test executable per folder.
# _orvel_listed_number(<out> <name> <default> <name=N>...): the N listed for <name>, else <default>.
function(_orvel_listed_number out name default)
    set(_value ${default})
    foreach(_entry IN LISTS ARGN)
        if(_entry MATCHES "^${name}=([0-9]+)$")
            set(_value ${CMAKE_MATCH_1})
        endif()
    endforeach()
    set(${out} ${_value} PARENT_SCOPE)
endfunction()

function(orvel_add_tests name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_executable(${name}_tests ${ARG_SOURCES})
    target_link_libraries(${name}_tests PRIVATE ${ARG_LINKS} orvel_testsupport GTest::gtest
                                                GTest::gmock)
    target_compile_options(${name}_tests PRIVATE -Wall -Wextra)
    # The tests declare no Qt object (a signal is caught with a lambda): no automoc step. A test
    # that needs one sets AUTOMOC on its executable after this call.
    set_target_properties(${name}_tests PROPERTIES AUTOMOC OFF)
    _orvel_build_cost(${name}_tests REUSE orvel_pch_tests)
    # CTest starts the costliest programs first, so on a fresh clone (no timing history yet)
    # the long suites do not start last and set the end of the run alone. The costs are the
    # seconds of one loaded run; a folder not listed is short. The time limit leaves a loaded
    # two-core machine room for the longest suite.
    set(_costs invoicing=985 receivables=725 payables=725 ledger=405 system=405
               inventory=303 shell=162 layouts=100 purchasing=92 foundation=82)
    _orvel_listed_number(_cost ${name} 1 ${_costs})
    # The largest programs run as several CTest entries, each a GoogleTest shard (every N-th
    # test from the k-th), so that their parts run on free cores at once and no one program
    # sets the end of the run. Each part makes its own template installation (a second of CPU
    # on SQLite, a few on PostgreSQL) and its own databases, named by its process.
    set(_shardings invoicing=4 payables=3 receivables=3 system=3 ledger=2 inventory=2)
    _orvel_listed_number(_shards ${name} 1 ${_shardings})
    # PGAPPNAME: the PostgreSQL client library names each connection by the entry, so the test
    # cluster's log counts the connections of each (pg_cluster_connections in scripts/).
    set(_environment "QT_QPA_PLATFORM=offscreen;ORVEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    if(_shards EQUAL 1)
        add_test(NAME ${name} COMMAND ${name}_tests)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_environment};PGAPPNAME=${name}"
                                                COST ${_cost} TIMEOUT 3000)
    else()
        math(EXPR _cost "${_cost} / ${_shards}")
        math(EXPR _last "${_shards} - 1")
        foreach(_k RANGE ${_last})
            math(EXPR _n "${_k} + 1")
            set(_test ${name}_${_n}of${_shards})
            add_test(NAME ${_test} COMMAND ${name}_tests)
            set_tests_properties(${_test} PROPERTIES
                ENVIRONMENT "${_environment};PGAPPNAME=${_test};GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${_k}"
                COST ${_cost} TIMEOUT 3000)
        endforeach()
    endif()
endfunction()

# True in <out> when <target> links Qt Widgets, directly or through what it links.
function(_orvel_links_widgets target out)
    set(_seen "")
    set(_queue ${target})
    set(_found FALSE)
    while(_queue)
        list(POP_FRONT _queue _t)
        if(_t IN_LIST _seen)
            continue()
        endif()
        list(APPEND _seen ${_t})
        if(_t MATCHES "^Qt6?::Widgets$" OR _t MATCHES "Qt6?Widgets")
            set(_found TRUE)
            break()
        endif()
        if(NOT TARGET ${_t})
            continue()
        endif()
        get_target_property(_type ${_t} TYPE)
        set(_deps "")
        if(NOT _type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(_l ${_t} LINK_LIBRARIES)
            if(_l)
                list(APPEND _deps ${_l})
            endif()
        endif()
        get_target_property(_il ${_t} INTERFACE_LINK_LIBRARIES)
        if(_il)
            list(APPEND _deps ${_il})
        endif()
        foreach(_d IN LISTS _deps)
            # $<LINK_ONLY:x>, $<TARGET_NAME_IF_EXISTS:x> and the like name x.
            string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" _d "${_d}")
            if(_d AND NOT _d MATCHES "^\\$<")
                list(APPEND _queue ${_d})
            endif()
        endforeach()
    endwhile()
    set(${out} ${_found} PARENT_SCOPE)
endfunction()

# The layers: a service library never links Qt Widgets (checked here, so the configure fails),
# and no source includes a screen header it must not (checked by the test "layers", which runs
# cmake/CheckLayers.cmake over the manifest of libraries written here).
function(orvel_check_layers)
    get_property(_manifest GLOBAL PROPERTY ORVEL_LIBRARY_MANIFEST)
    set(_text "")
    foreach(_entry IN LISTS _manifest)
        string(REPLACE "|" ";" _parts "${_entry}")
        list(GET _parts 0 _name)
        if(_name MATCHES "_core$" OR _name STREQUAL "foundation")
            _orvel_links_widgets(orvel_${_name} _widgets)
            if(_widgets)
                message(FATAL_ERROR "orvel_${_name} is a service library and links Qt Widgets.")
            endif()
        endif()
        string(APPEND _text "${_entry}\n")
    endforeach()
    file(WRITE ${PROJECT_BINARY_DIR}/orvel_libraries.txt "${_text}")
    add_test(NAME layers
             COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/orvel_libraries.txt
                     -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake)
    # The check itself: a service that includes another module's screen header is refused, and
    # so is a module that includes another module's screen kit header.
    add_test(NAME layers_refuse_a_screen_header_in_a_service
             COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_SOURCE_DIR}/cmake/layertest/libraries.txt
                     -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/cmake/layertest
                     -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake)
    set_tests_properties(layers_refuse_a_screen_header_in_a_service PROPERTIES
        PASS_REGULAR_EXPRESSION "ar99/ar99_frm.cpp includes the screen header sy99/sy99_listscreen.h of another module.*gl99/gl99_dm.cpp \\(a service\\) includes the screen header ar99/ar99_frm.h")
endfunction()
