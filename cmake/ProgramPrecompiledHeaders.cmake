# varnelo_share_program_headers(DIRECTORY...)
# Every static library and executable defined under the directories reuses
# one of two precompiled sets of Qt and standard headers: the windowed set
# where it links Qt Widgets, the Core set where it links only Qt Core. Each
# set is compiled once per build instead of parsed by every library and moc
# file. A source still includes what it uses: clang-tidy reads each changed
# source without the sets (scripts/tidy.sh).
include(${CMAKE_CURRENT_LIST_DIR}/LinkChain.cmake)

function(_varnelo_targets_under dir result_var)
    get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
    get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        _varnelo_targets_under(${subdir} more)
        list(APPEND targets ${more})
    endforeach()
    set(${result_var} ${targets} PARENT_SCOPE)
endfunction()

function(_varnelo_header_host name qt_library header)
    add_library(${name} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/pch_host.cpp)
    target_link_libraries(${name} PRIVATE ${qt_library})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/${header})
    # A precompiled header serves only sources with the same macros; libpulse's
    # flags bring _REENTRANT (which glibc no longer reads) to some libraries.
    target_compile_definitions(${name} PRIVATE _REENTRANT)
endfunction()

function(varnelo_share_program_headers)
    _varnelo_header_host(varnelo_program_widgets_headers Qt6::Widgets cmake/pch/ProgramWidgetsHeaders.h)
    _varnelo_header_host(varnelo_program_core_headers Qt6::Core cmake/pch/ProgramCoreHeaders.h)
    foreach(dir IN LISTS ARGN)
        _varnelo_targets_under(${PROJECT_SOURCE_DIR}/${dir} targets)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
                continue()
            endif()
            varnelo_link_chain(${target} "^Qt6::Widgets$" widgets)
            varnelo_link_chain(${target} "^Qt6::Core$" core)
            if(widgets)
                target_precompile_headers(${target} REUSE_FROM varnelo_program_widgets_headers)
            elseif(core)
                target_precompile_headers(${target} REUSE_FROM varnelo_program_core_headers)
            else()
                continue()
            endif()
            target_compile_definitions(${target} PRIVATE _REENTRANT)
        endforeach()
    endforeach()
endfunction()
