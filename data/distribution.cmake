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

# Included after every other data part; the programs are defined in src/.
set(hoverlex_dist_manifest "$<TARGET_FILE:HovLex>\tHovLex.ex_\n")
foreach(lang En Ru Gr Fr)
  string(TOLOWER ${lang} lower)
  string(APPEND hoverlex_dist_manifest "${HOVERLEX_DATA_DIR}/${lower}.dic\t${lang}.di_\n")
endforeach()
foreach(text ReadMe.txt ReadMeRu.txt license.txt)
  string(APPEND hoverlex_dist_manifest "${PROJECT_SOURCE_DIR}/res/dist/${text}\t${text}\n")
endforeach()
string(APPEND hoverlex_dist_manifest "$<TARGET_FILE:Setup>\tSetup.exe\n")
foreach(data ding.wav base.mem symbols.txt prototypes.dat)
  string(APPEND hoverlex_dist_manifest "${HOVERLEX_DATA_DIR}/${data}\t${data}\n")
endforeach()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/dist-manifest.txt CONTENT "${hoverlex_dist_manifest}")

add_custom_target(dist ALL
  COMMAND ${CMAKE_COMMAND} -DDIST_DIR=${HOVERLEX_DIST_DIR} -DDIST_MANIFEST=${PROJECT_BINARY_DIR}/dist-manifest.txt
    -P ${PROJECT_SOURCE_DIR}/data/distribution.cmake
  COMMENT "Laying out the distribution folder"
  VERBATIM)
add_dependencies(dist HovLex Setup dictionaries basemem prototypes ding)
