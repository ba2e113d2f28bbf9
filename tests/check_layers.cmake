# Fails when a layer includes or links anything of a layer above it. From the bottom: base/ (text
# forms, diagnostics), image/ (the picture modules), engine/, then the front ends' words
# (strings/) and the front ends themselves (cli/, shell/). The arrows point down, never back up.
# Run as: cmake -DROOT=<source dir> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

set(front_ends "cli/|shell/|strings/|vellumar_text|vellumar_strings|vellumar_cli")
set(above_base "image/|engine/|vellumar_image|vellumar_engine|${front_ends}")
set(above_image "engine/|vellumar_engine|${front_ends}")
set(above_engine "${front_ends}")

set(broken "")
foreach(layer base image engine)
  file(GLOB_RECURSE sources ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp ${ROOT}/${layer}/*.inc
                            ${ROOT}/${layer}/*.rc ${ROOT}/${layer}/CMakeLists.txt)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} lines
         REGEX "(#include|add_library|target_sources|target_link_libraries).*(${above_${layer}})")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH shown ${ROOT} ${source})
      list(APPEND broken "${shown}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(broken)
  list(JOIN broken "\n  " listed)
  message(FATAL_ERROR "a layer reaches up into one above it:\n  ${listed}")
endif()
message(STATUS "base/, image/ and engine/ include nothing of the layers above them")
