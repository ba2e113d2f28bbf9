# Fails when the engine or the picture modules include anything of the front ends: the command
# line (cli/), the window (shell/) or their words (strings/). The arrows point from the front
# ends down to the engine, never back up. Run as: cmake -DROOT=<source dir> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

set(broken "")
foreach(layer engine image)
  file(GLOB_RECURSE sources ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp ${ROOT}/${layer}/*.inc
                            ${ROOT}/${layer}/*.rc ${ROOT}/${layer}/CMakeLists.txt)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} lines REGEX "(#include|add_library|target_sources|target_link_libraries).*(cli/|shell/|strings/|vellumar_text|vellumar_strings)")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH shown ${ROOT} ${source})
      list(APPEND broken "${shown}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(broken)
  list(JOIN broken "\n  " listed)
  message(FATAL_ERROR "the engine or the picture modules reach up into a front end:\n  ${listed}")
endif()
message(STATUS "engine/ and image/ include nothing of cli/, shell/ or strings/")
