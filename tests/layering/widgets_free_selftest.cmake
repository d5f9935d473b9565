# cmake -DLAYERING_DIR=<this folder> -DWORK_DIR=<scratch folder> -P widgets_free_selftest.cmake
# Shows that varnelo_require_widgets_free fails the configure step for each
# way Qt Widgets can be linked and lets a Widgets-free graph through: each
# case configures a small project of its own.

set(cases broken_direct broken_chain broken_private clean clean_cycle)
set(setup_broken_direct [[
add_library(core_only INTERFACE)
target_link_libraries(core_only INTERFACE Qt6::Widgets)
varnelo_require_widgets_free(core_only)
]])
set(expect_broken_direct "core_only -> Qt6::Widgets")
set(setup_broken_chain [[
add_library(engine INTERFACE)
add_library(settings INTERFACE)
add_library(style INTERFACE)
target_link_libraries(engine INTERFACE settings Qt6::Core)
target_link_libraries(settings INTERFACE style)
target_link_libraries(style INTERFACE Qt6::Widgets)
varnelo_require_widgets_free(engine)
]])
set(expect_broken_chain "engine -> settings -> style -> Qt6::Widgets")
# A static library's private link reaches its users as $<LINK_ONLY:...>.
set(setup_broken_private [[
add_library(shell INTERFACE)
target_link_libraries(shell INTERFACE Qt6::Widgets)
add_library(engine STATIC IMPORTED)
set_target_properties(engine PROPERTIES INTERFACE_LINK_LIBRARIES "$<LINK_ONLY:shell>")
varnelo_require_widgets_free(engine)
]])
set(expect_broken_private "engine -> shell -> Qt6::Widgets")
set(setup_clean [[
add_library(engine INTERFACE)
add_library(settings INTERFACE)
target_link_libraries(engine INTERFACE settings Qt6::Core)
target_link_libraries(settings INTERFACE Qt6::Core)
add_library(dialogs INTERFACE)
target_link_libraries(dialogs INTERFACE settings Qt6::Widgets)
varnelo_require_widgets_free(engine settings)
]])
set(setup_clean_cycle [[
add_library(a INTERFACE)
add_library(b INTERFACE)
target_link_libraries(a INTERFACE b)
target_link_libraries(b INTERFACE a Qt6::Core)
varnelo_require_widgets_free(a)
]])

set(failures 0)
foreach(case IN LISTS cases)
    set(source ${WORK_DIR}/${case})
    file(REMOVE_RECURSE ${source})
    file(MAKE_DIRECTORY ${source})
    file(WRITE ${source}/CMakeLists.txt
        "cmake_minimum_required(VERSION 3.25)\nproject(${case} NONE)\n"
        "include(${LAYERING_DIR}/../../cmake/LinkChain.cmake)\n"
        "add_library(qt_core_stand_in INTERFACE)\nadd_library(Qt6::Core ALIAS qt_core_stand_in)\n"
        "add_library(qt_widgets_stand_in INTERFACE)\n"
        "add_library(Qt6::Widgets ALIAS qt_widgets_stand_in)\n"
        "${setup_${case}}")
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${source}/build
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REGEX REPLACE "[ \t\r\n]+" " " said "${out} ${err}")
    if(DEFINED expect_${case})
        string(FIND "${said}" "${expect_${case}}" at)
        if(status EQUAL 0 OR at EQUAL -1)
            message("${case}: expected a failed configure naming \"${expect_${case}}\"; "
                    "status ${status}: ${said}")
            math(EXPR failures "${failures} + 1")
        endif()
    elseif(NOT status EQUAL 0)
        message("${case}: expected a configure without error; status ${status}: ${said}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures} case(s) judged wrong")
endif()
list(LENGTH cases count)
message("${count} cases judged right")
