# The Debian package: `cpack -G DEB` in the build folder (scripts/package.sh).
# The program finds its shipped files at ../share/quorvel from its executable, so the layout below is
# the one it expects.

set(QUORVEL_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

# Installed from a package, the executable finds Qt and the other libraries in the system's folders; a
# read-only global offset table, as Debian builds its own programs.
set_target_properties(quorvel PROPERTIES INSTALL_RPATH "")
target_link_options(quorvel PRIVATE -Wl,-z,relro,-z,now)

install(FILES ${CMAKE_SOURCE_DIR}/resources/quorvel.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/quorvel.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${QUORVEL_PACKAGING}/copyright DESTINATION share/doc/quorvel)

# The changelog's newest entry names the version the package is built with.
file(STRINGS ${QUORVEL_PACKAGING}/changelog QUORVEL_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT QUORVEL_CHANGELOG_TOP MATCHES "^quorvel \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog starts with '${QUORVEL_CHANGELOG_TOP}', not version ${PROJECT_VERSION}")
endif()

# Debian wants the changelog and the manual page compressed at the highest level, without a time stamp.
set(QUORVEL_COMPRESSED)
foreach(f changelog quorvel.1)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${f}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${QUORVEL_PACKAGING}/${f} ${CMAKE_BINARY_DIR}/packaging/${f}
        COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/packaging/${f}
        DEPENDS ${QUORVEL_PACKAGING}/${f} VERBATIM)
    list(APPEND QUORVEL_COMPRESSED ${CMAKE_BINARY_DIR}/packaging/${f}.gz)
endforeach()
add_custom_target(quorvel_packaging_files ALL DEPENDS ${QUORVEL_COMPRESSED})
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION share/doc/quorvel)
install(FILES ${CMAKE_BINARY_DIR}/packaging/quorvel.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "Quorvel科技")
set(CPACK_PACKAGE_CONTACT "Quorvel Team <team@quorvel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dormitory office management with a Chinese interface")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvel宿舍管理系统 keeps the rooms of a dormitory office with their beds and\n"
    "equipment, the residents checked in and out, the occupancy and empty beds,\n"
    "water and electricity readings, operator accounts with rights, and prints\n"
    "the residents list. One operator, one computer, one SQLite file.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the executable links are found by dpkg-shlibdeps; what it loads at run time (Qt's SQL
# drivers, a font with Chinese glyphs) and what it recommends are the "run" and "recommends" lines of
# scripts/packages.list, the list the install scripts read too.
function(quorvel_package_list purpose out)
    file(STRINGS ${CMAKE_SOURCE_DIR}/scripts/packages.list lines)
    set(current "")
    set(names "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]*(#|$)")
            continue()
        endif()
        if(line MATCHES "^([a-z]+):(.*)$")
            set(current ${CMAKE_MATCH_1})
            set(line ${CMAKE_MATCH_2})
        endif()
        if(current STREQUAL purpose)
            string(STRIP "${line}" line)
            string(REGEX REPLACE "[ \t]+" ";" words "${line}")
            list(APPEND names ${words})
        endif()
    endforeach()
    list(TRANSFORM names REPLACE "[|]" " | ")
    list(JOIN names ", " joined)
    set(${out} "${joined}" PARENT_SCOPE)
endfunction()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
quorvel_package_list(run CPACK_DEBIAN_PACKAGE_DEPENDS)
quorvel_package_list(recommends CPACK_DEBIAN_PACKAGE_RECOMMENDS)
include(CPack)
