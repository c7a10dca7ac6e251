# The release package for integrators, build/sp298-<version>-win32.zip, made with CPack (ZIP)
# from the install rules of the shipped tree: every shipped binary (each sp298_shipped_dll and
# sp298_shipped_program installs itself, cmake/Sp298Shipped.cmake) and the package's text
# files, all at the top of one folder sp298-<version>-win32/.  The shipped tree's target
# sp298_package makes it again whenever a binary or a text changed; the tests tree checks it
# (package.release_zip, cmake/PackageCheck.cmake).
#
# SP298_PACKAGE_DIR, the folder the zip goes to, is the top-level build folder
# (cmake/Sp298Win32Tree.cmake hands it to both Windows trees).

if(NOT SP298_WIN32)
    return()
endif()

set(SP298_PACKAGE_NAME sp298-${CMAKE_PROJECT_VERSION}-win32)
get_filename_component(_sp298_top_build_dir "${SP298_WIN32_DIR}" DIRECTORY)
set(SP298_PACKAGE_DIR "${_sp298_top_build_dir}" CACHE PATH "Folder the release package goes to")
set(SP298_PACKAGE_ZIP ${SP298_PACKAGE_DIR}/${SP298_PACKAGE_NAME}.zip)

# What the package holds, as README.txt lists it.
set(SP298_PACKAGE_BINARIES
    sp298.dll faultlib32.dll TASKLIB32.DLL CFGSTORE.DLL MODREG.DLL
    SERIAL.DLL NETPORT.DLL capture.dll capturenoesc.dll slipctl.exe driverinfo.exe)
# Text files: source (from the top of the sources) and name in the package.  Read on Windows,
# so they get CR LF line ends; README.txt is configured (@CMAKE_PROJECT_VERSION@), the others
# are copied verbatim.
set(SP298_PACKAGE_TEXTS
    packaging/README.txt=README.txt
    LICENSE=LICENSE.txt
    THIRD-PARTY-NOTICES.txt=THIRD-PARTY-NOTICES.txt
    samples/cfgstore.ini=cfgstore.ini
    packaging/netport.ini=netport.ini)

# Shipped tree: the text file NAME of the package, made from SOURCE with CR LF line ends in
# package-texts/, and its install rule.
function(_sp298_package_text source name)
    set(input ${CMAKE_SOURCE_DIR}/${source})
    set(output ${CMAKE_BINARY_DIR}/package-texts/${name})
    if(name STREQUAL "README.txt")
        configure_file(${input} ${output} @ONLY NEWLINE_STYLE CRLF)
    else()
        file(READ ${input} text)
        string(REPLACE "\r\n" "\n" text "${text}")
        string(REPLACE "\n" "\r\n" text "${text}")
        file(WRITE ${output}.new "${text}")
        configure_file(${output}.new ${output} COPYONLY)
        set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
    endif()
    install(FILES ${output} DESTINATION .)
    set_property(GLOBAL APPEND PROPERTY SP298_PACKAGE_TEXT_FILES ${output})
endfunction()

# Shipped tree, once every folder has declared its shipped binaries: the texts, CPack's
# settings and the target that runs it.  cpack itself builds nothing: sp298_package depends on
# the binaries and texts, and copies the zip from the tree's package/ (where cpack also keeps
# its scratch folder) to SP298_PACKAGE_DIR.
function(_sp298_package_rules)
    foreach(entry IN LISTS SP298_PACKAGE_TEXTS)
        string(REPLACE "=" ";" pair "${entry}")
        list(GET pair 0 source)
        list(GET pair 1 name)
        _sp298_package_text(${source} ${name})
    endforeach()

    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_NAME sp298)
    set(CPACK_PACKAGE_VENDOR "the SP-298 driver project")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "STAR SP-298 slip printer driver for 32-bit Windows")
    set(CPACK_PACKAGE_VERSION ${CMAKE_PROJECT_VERSION})
    set(CPACK_PACKAGE_FILE_NAME ${SP298_PACKAGE_NAME})
    set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
    set(CPACK_SOURCE_GENERATOR "")
    include(CPack)

    get_property(targets GLOBAL PROPERTY SP298_SHIPPED_TARGETS)
    get_property(texts GLOBAL PROPERTY SP298_PACKAGE_TEXT_FILES)
    add_custom_command(OUTPUT ${SP298_PACKAGE_ZIP}
        COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/package/${SP298_PACKAGE_NAME}.zip ${SP298_PACKAGE_ZIP}
        DEPENDS ${targets} ${texts} ${CMAKE_BINARY_DIR}/CPackConfig.cmake
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        COMMENT "Release package ${SP298_PACKAGE_ZIP}"
        VERBATIM)
    add_custom_target(sp298_package DEPENDS ${SP298_PACKAGE_ZIP})
endfunction()

# Tests tree: the package unpacked into an empty folder holds exactly the listed files, and
# runs there under Wine.
function(_sp298_package_test)
    set(files ${SP298_PACKAGE_BINARIES})
    foreach(entry IN LISTS SP298_PACKAGE_TEXTS)
        string(REGEX REPLACE "^.*=" "" name "${entry}")
        list(APPEND files ${name})
    endforeach()
    # Lists go with commas: sp298_wine_test hands its arguments on through ${ARGN}, which
    # would split them at their semicolons.
    list(JOIN files "," files)
    list(JOIN SP298_PACKAGE_BINARIES "," binaries)
    list(JOIN SP298_PACKAGE_TEXTS "," texts)
    sp298_wine_test(package.release_zip COMMAND ${CMAKE_COMMAND}
        -DZIP=${SP298_PACKAGE_ZIP}
        -DTOP=${SP298_PACKAGE_NAME}
        -DFILES=${files}
        -DBINARIES=${binaries}
        -DTEXTS=${texts}
        -DVERSION=${CMAKE_PROJECT_VERSION}
        -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
        -DWORK=${CMAKE_BINARY_DIR}/package-check
        -DWINE_RUN=${CMAKE_SOURCE_DIR}/tools/wine-run.sh
        -DWINEPREFIX=${SP298_WINEPREFIX}
        -P ${CMAKE_SOURCE_DIR}/cmake/PackageCheck.cmake)
endfunction()

if(SP298_SHIPPED_TREE)
    cmake_language(DEFER CALL _sp298_package_rules)
elseif(SP298_WIN32)
    cmake_language(DEFER CALL _sp298_package_test)
endif()
