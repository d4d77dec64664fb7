# The distribution folder ${PROJECT_BINARY_DIR}/dist: what a user installs
# from, laid out under the names Setup copies (the program and the
# dictionaries shipped as "HovLex.ex_", "En.di_" ...). It is filled at build
# time with whatever of the file set has been built; a part that is not
# built is left out, as Setup installs whatever it finds.
#
# This file is both the build rule (included from data/CMakeLists.txt) and,
# run with "cmake -P", the step that copies the files.

if(CMAKE_SCRIPT_MODE_FILE)
  # Copy step: each manifest line is "<source>\t<name in the folder>".
  file(MAKE_DIRECTORY "${DIST_DIR}")
  file(STRINGS "${DIST_MANIFEST}" lines)
  foreach(line IN LISTS lines)
    string(FIND "${line}" "\t" tab)
    string(SUBSTRING "${line}" 0 ${tab} source)
    math(EXPR name_start "${tab} + 1")
    string(SUBSTRING "${line}" ${name_start} -1 name)
    if(EXISTS "${source}")
      # cmake -E copy_if_different keeps the permission bits: the programs
      # stay executable.
      execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}" "${DIST_DIR}/${name}"
        RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "dist: cannot copy ${source} to ${DIST_DIR}/${name}")
      endif()
    else()
      # No stale copy of an older build may stand in for a missing part.
      file(REMOVE "${DIST_DIR}/${name}")
      message(STATUS "dist: ${name} left out (${source} is not built)")
    endif()
  endforeach()
  return()
endif()

set(HOVERLEX_DIST_DIR ${PROJECT_BINARY_DIR}/dist CACHE INTERNAL "")

# Which parts exist is known only when every data rule and every program
# has been defined: at the end of this folder.
function(hoverlex_distribution)
  set(manifest "")
  if(TARGET HovLex)
    string(APPEND manifest "$<TARGET_FILE:HovLex>\tHovLex.ex_\n")
  endif()
  foreach(lang En Ru Gr Fr)
    string(TOLOWER ${lang} lower)
    string(APPEND manifest "${HOVERLEX_DATA_DIR}/${lower}.dic\t${lang}.di_\n")
  endforeach()
  foreach(text ReadMe.txt ReadMeRu.txt license.txt)
    string(APPEND manifest "${PROJECT_SOURCE_DIR}/res/dist/${text}\t${text}\n")
  endforeach()
  if(TARGET Setup)
    string(APPEND manifest "$<TARGET_FILE:Setup>\tSetup.exe\n")
  endif()
  foreach(data ding.wav base.mem symbols.txt)
    string(APPEND manifest "${HOVERLEX_DATA_DIR}/${data}\t${data}\n")
  endforeach()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/dist-manifest.txt CONTENT "${manifest}")

  add_custom_target(dist ALL
    COMMAND ${CMAKE_COMMAND} -DDIST_DIR=${HOVERLEX_DIST_DIR} -DDIST_MANIFEST=${PROJECT_BINARY_DIR}/dist-manifest.txt
      -P ${PROJECT_SOURCE_DIR}/data/distribution.cmake
    COMMENT "Laying out the distribution folder"
    VERBATIM)
  foreach(part HovLex Setup dictionaries basemem ding)
    if(TARGET ${part})
      add_dependencies(dist ${part})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL hoverlex_distribution)

# The end-to-end tests install from the folder, so it is laid out before
# they are built; they are defined after this folder, at the top level.
function(hoverlex_distribution_for_tests)
  if(TARGET e2e_tests AND TARGET dist)
    add_dependencies(e2e_tests dist)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL hoverlex_distribution_for_tests)
