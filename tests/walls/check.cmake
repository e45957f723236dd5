# Builds the probes of tests/walls in BUILD_DIR: the store that keeps to its layer must build, the stores
# that include a widget, a header of the widget layer or a dialog must each fail for that include.
# Run by CTest (tst_walls): cmake -DBUILD_DIR=... -P check.cmake
function(build_probe target result output)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(${result} ${code} PARENT_SCOPE)
    set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

build_probe(wall_store_uses_db code out)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "a store that keeps to its layer did not build:\n${out}")
endif()
foreach(probe widget:QWidget ui:ui/info.h page:rooms/roomdialog.h)
    string(REPLACE ":" ";" parts ${probe})
    list(GET parts 0 name)
    list(GET parts 1 header)
    build_probe(wall_store_uses_${name} code out)
    if(code EQUAL 0)
        message(FATAL_ERROR "wall_store_uses_${name} built: a store could include ${header}")
    endif()
    # The compiler's words for a missing header (gcc, clang).
    string(REPLACE "." "\\." pattern ${header})
    if(NOT out MATCHES "${pattern}[^\n]*(No such file or directory|file not found)")
        message(FATAL_ERROR "wall_store_uses_${name} failed, but not for the missing ${header}:\n${out}")
    endif()
    message(STATUS "wall_store_uses_${name}: refused (${header} not found)")
endforeach()

# A relative include would step around the roots.
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^#include \"")
    foreach(line ${lines})
        if(NOT line MATCHES "^#include \"[a-z]+/[a-z_]+\\.h\"")
            message(FATAL_ERROR "${source}: ${line}: includes name their folder under src/ (\"db/sql.h\")")
        endif()
    endforeach()
endforeach()
