# vellumar_shipped_program(TARGET [CLI]): marks a program that goes into the release zip. It gets
# the VERSIONINFO resource of packaging/version.rc (with the command-line program's file name and
# description when CLI is given) and, in release builds, no symbol table: the table would name
# the assembler's sources of libjpeg-turbo by their full paths, so the bytes would depend on the
# folder of the build. Resources are not taken from static libraries, so each program gets its
# own object library.
function(vellumar_shipped_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CLI" "" "")
  add_library(${target}_version_resource OBJECT ${PROJECT_SOURCE_DIR}/packaging/version.rc)
  target_link_libraries(${target}_version_resource PRIVATE vellumar_version)
  # The resource script names the console program's manifest from the project's root.
  target_include_directories(${target}_version_resource PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target}_version_resource PRIVATE
                         $<$<COMPILE_LANGUAGE:RC>:--codepage=65001>)
  if(arg_CLI)
    target_compile_definitions(${target}_version_resource PRIVATE VELLUMAR_PROGRAM_CLI)
  endif()
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/packaging/version.rc APPEND PROPERTY OBJECT_DEPENDS
               ${CMAKE_BINARY_DIR}/generated/vellumar_version.h
               ${PROJECT_SOURCE_DIR}/packaging/vellumar-cli.manifest)
  target_link_libraries(${target} PRIVATE ${target}_version_resource)
  target_link_options(${target} PRIVATE $<$<CONFIG:Release>:-s>)
endfunction()
