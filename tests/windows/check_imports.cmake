# Fails unless each program imports DLLs that come with Windows only, so that it runs without any
# DLL beside it, and unless no program of CONSOLE_PROGRAMS imports a message box function (a
# console program tells its user on the console). Run as:
# cmake -DOBJDUMP=<objdump> -DPROGRAMS=<a.exe;b.exe> -DCONSOLE_PROGRAMS=<b.exe> -P check_imports.cmake
cmake_minimum_required(VERSION 3.25)

set(system_dlls
  kernel32 user32 gdi32 comctl32 comdlg32 shell32 shlwapi advapi32 ole32 oleaut32 uxtheme
  imm32 version winmm msvcrt ucrtbase)

foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${program}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" entries "${dump}")
  if(NOT entries)
    message(FATAL_ERROR "${program}: no imported DLL found in the objdump output")
  endif()
  set(found "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^DLL Name: *" "" dll "${entry}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" name)
    string(REGEX REPLACE "\\.dll$" "" name "${name}")
    list(APPEND found ${dll})
    if(NOT name MATCHES "^api-ms-win-" AND NOT name IN_LIST system_dlls)
      message(FATAL_ERROR "${program} imports ${dll}, which is not part of Windows")
    endif()
  endforeach()
  if(program IN_LIST CONSOLE_PROGRAMS AND dump MATCHES "MessageBox[AW]")
    message(FATAL_ERROR "${program} imports a message box function")
  endif()
  get_filename_component(shown ${program} NAME)
  message(STATUS "${shown}: ${found}")
endforeach()
