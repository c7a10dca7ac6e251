# The version resource every Windows binary of this project carries, configured from one
# template (VersionResource.rc.in) with the version of the top-level project() and nothing else.
#
#   sp298_version_resource(TARGET FILE_NAME DESCRIPTION)
#
# adds to the DLL or program TARGET a resource naming FILE_NAME as its OriginalFilename and
# DESCRIPTION as its FileDescription.  FileVersion and ProductVersion are the project version as
# written in project() (X.Y.Z); the numeric FILEVERSION is its four numbers (X,Y,Z,T; T is 0 when not given).
# A program also gets the application manifest cmake/Program.manifest (resource 1 of type 24,
# RT_MANIFEST): asInvoker, so that Windows Vista and later run it without UAC file
# virtualisation, and the supported-OS entries of Vista to 11.

set(_sp298_version_template ${CMAKE_CURRENT_LIST_DIR}/VersionResource.rc.in)
set(_sp298_program_manifest ${CMAKE_CURRENT_LIST_DIR}/Program.manifest)

function(sp298_version_resource target file_name description)
    if(description STREQUAL "" OR description MATCHES "[\"\\\\]")
        message(FATAL_ERROR "sp298_version_resource(${target}): give a description without quotes "
                            "or backslashes (got '${description}')")
    endif()
    set(numbers "")
    foreach(part MAJOR MINOR PATCH TWEAK)
        set(value "${CMAKE_PROJECT_VERSION_${part}}")
        if(value STREQUAL "")
            set(value 0)
        endif()
        list(APPEND numbers ${value})
    endforeach()
    list(JOIN numbers "," RC_VERSION_NUMBERS)
    set(RC_VERSION_TEXT "${CMAKE_PROJECT_VERSION}")
    set(RC_FILE_NAME "${file_name}")
    get_filename_component(RC_INTERNAL_NAME "${file_name}" NAME_WE)
    set(RC_DESCRIPTION "${description}")
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set(RC_FILE_TYPE VFT_APP)
        set(RC_MANIFEST "1 24 \"${_sp298_program_manifest}\"")
    else()
        set(RC_FILE_TYPE VFT_DLL)
        set(RC_MANIFEST "")
    endif()
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc)
    configure_file(${_sp298_version_template} ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    if(RC_MANIFEST)
        set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${_sp298_program_manifest})
    endif()
endfunction()
