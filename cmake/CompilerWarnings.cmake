# Warnings for the project's own targets: on, and clean.
function(vellumar_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion)
  if(VELLUMAR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
option(VELLUMAR_WERROR "Treat warnings as errors" OFF)
