# The readmes as the package step writes them (UTF-8, LF line ends, before the code page and
# CR LF of the zip): the strings tests read these, so what they check is what ships. Included by
# tests/CMakeLists.txt once the strings_tests program exists.
set(readmes)
foreach(pair ja=readme en=readme_en)
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 language)
  list(GET pair 1 name)
  set(readme ${CMAKE_BINARY_DIR}/generated/${name}.txt)
  add_custom_command(OUTPUT ${readme}
    COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/scripts/option_texts.py readme
            ${PROJECT_SOURCE_DIR}/strings/option_words.cpp
            ${PROJECT_SOURCE_DIR}/packaging/${name}.txt ${readme} ${language} ${VELLUMAR_VERSION}
    DEPENDS ${PROJECT_SOURCE_DIR}/scripts/option_texts.py
            ${PROJECT_SOURCE_DIR}/strings/option_words.cpp
            ${PROJECT_SOURCE_DIR}/packaging/${name}.txt
    COMMENT "Writing ${name}.txt's option entries from the option words"
    VERBATIM)
  list(APPEND readmes ${readme})
endforeach()
add_custom_target(vellumar_readmes DEPENDS ${readmes})
add_dependencies(strings_tests vellumar_readmes)
target_compile_definitions(strings_tests PRIVATE
  VELLUMAR_READMES_DIR="${host_root}${CMAKE_BINARY_DIR}/generated")

# The generator's refusals: an option without its entries, a marker for a key without one, an
# entry without its marker (native builds only: it runs Python on Linux paths).
if(NOT WIN32)
  add_test(NAME readme_entries_from_the_option_words
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/option_texts_test.py
                   ${PROJECT_SOURCE_DIR}/scripts/option_texts.py)
endif()
