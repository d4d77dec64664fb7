# The prototypes of faces that are not installed, prototypes.dat, taught by
# "hoverlex prototypes" from the regular faces of Debian's font packages
# listed in prototype-faces.txt (each package named above its faces). The
# reader draws a line that no installed face explains against them.
#
# The packages that are not installed are fetched and unpacked privately
# into the build folder (unpack-packages.sh), never installed: every face
# installed on a machine is one more that the reader searches for the
# installed text. Rebuilt only when the tool, the list or a face changes;
# the same inputs give the same bytes.

set(hoverlex_prototypes_list ${CMAKE_CURRENT_SOURCE_DIR}/prototype-faces.txt)
set(hoverlex_prototypes_output ${HOVERLEX_DATA_DIR}/prototypes.dat)
set(HOVERLEX_PROTOTYPE_FONTS ${PROJECT_BINARY_DIR}/prototype-fonts CACHE INTERNAL "")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${hoverlex_prototypes_list})

function(hoverlex_prototypes_rules)
  file(STRINGS ${hoverlex_prototypes_list} lines)
  set(root ${HOVERLEX_PROTOTYPE_FONTS}/root)
  # The listed files, and the packages of those that are neither installed
  # nor unpacked yet.
  set(fonts)
  set(fetch)
  set(package "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^# (fonts-[a-z0-9.+-]+)$")
      set(package ${CMAKE_MATCH_1})
    elseif(NOT line MATCHES "^#" AND NOT line STREQUAL "")
      string(REGEX REPLACE "\t.*$" "" file "${line}")
      string(REGEX REPLACE "#[0-9]+$" "" file "${file}")
      list(APPEND fonts ${file})
      if(NOT EXISTS ${root}${file} AND NOT EXISTS ${file})
        list(APPEND fetch ${package})
      endif()
    endif()
  endforeach()
  if(fetch)
    list(REMOVE_DUPLICATES fetch)
    list(JOIN fetch " " fetch_text)
    message(STATUS "prototypes.dat: unpacking ${fetch_text} into ${HOVERLEX_PROTOTYPE_FONTS}")
    execute_process(COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/unpack-packages.sh ${HOVERLEX_PROTOTYPE_FONTS} ${fetch}
      RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(WARNING "prototypes.dat: ${err}")
    endif()
  endif()
  set(missing)
  set(depends)
  foreach(file ${fonts})
    if(EXISTS ${root}${file})
      list(APPEND depends ${root}${file})
    elseif(EXISTS ${file})
      list(APPEND depends ${file})
    else()
      list(APPEND missing ${file})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing "\n    " missing_text)
    if(HOVERLEX_REQUIRE_DATA)
      message(FATAL_ERROR "prototypes.dat cannot be built: its faces are missing (their packages could not "
        "be fetched with apt-get download):\n    ${missing_text}")
    endif()
    message(WARNING "prototypes.dat will not be built: its faces are missing (their packages could not "
      "be fetched with apt-get download):\n    ${missing_text}")
    add_custom_target(prototypes ALL
      COMMAND ${CMAKE_COMMAND} -E echo "hoverlex: prototypes.dat NOT built, faces are missing"
      VERBATIM)
    return()
  endif()
  add_custom_command(OUTPUT ${hoverlex_prototypes_output}
    COMMAND $<TARGET_FILE:hoverlex> prototypes --quiet --faces ${hoverlex_prototypes_list} --root ${root}
      --out ${hoverlex_prototypes_output}
    DEPENDS hoverlex ${hoverlex_prototypes_list} ${depends}
    COMMENT "Teaching prototypes.dat from the faces of the font packages"
    VERBATIM)
  add_custom_target(prototypes ALL DEPENDS ${hoverlex_prototypes_output})
endfunction()
hoverlex_prototypes_rules()
