# The four line-aligned dictionaries (en.dic, ru.dic, gr.dic, fr.dic), built
# by "hoverlex mkdic" from Debian's dictionary packages on the machine that
# builds, so that their licences travel with the packages and not with our
# sources. They are rebuilt only when the tool or one of its inputs changes.

set(HOVERLEX_DICT_DICTD_DIR /usr/share/dictd CACHE PATH "Folder of the dictd databases that mkdic reads")
set(HOVERLEX_DICT_TRANS_FILE /usr/share/trans/de-en CACHE FILEPATH "The German-English word list that mkdic reads")
set(hoverlex_dict_packages mueller7-dict trans-de-en dict-freedict-eng-fra dict-freedict-fra-eng
  dict-freedict-deu-rus dict-freedict-deu-fra dict-freedict-fra-deu dict-freedict-fra-rus
  dict-freedict-eng-rus dict-freedict-deu-eng dict-freedict-eng-deu)
set(hoverlex_dict_inputs ${HOVERLEX_DICT_TRANS_FILE})
foreach(db mueller7 freedict-eng-fra freedict-fra-eng freedict-deu-rus freedict-deu-fra freedict-fra-deu
    freedict-fra-rus freedict-eng-rus freedict-deu-eng freedict-eng-deu)
  list(APPEND hoverlex_dict_inputs ${HOVERLEX_DICT_DICTD_DIR}/${db}.index ${HOVERLEX_DICT_DICTD_DIR}/${db}.dict.dz)
endforeach()

set(hoverlex_dict_missing)
foreach(f ${hoverlex_dict_inputs})
  if(NOT EXISTS ${f})
    list(APPEND hoverlex_dict_missing ${f})
  endif()
endforeach()
# The packages of the missing files, by Debian's names for them.
set(hoverlex_dict_missing_packages)
foreach(f ${hoverlex_dict_missing})
  get_filename_component(name ${f} NAME)
  if(f STREQUAL HOVERLEX_DICT_TRANS_FILE)
    list(APPEND hoverlex_dict_missing_packages trans-de-en)
  elseif(name MATCHES "^mueller7\\.")
    list(APPEND hoverlex_dict_missing_packages mueller7-dict)
  elseif(name MATCHES "^(freedict-[a-z]+-[a-z]+)\\.")
    list(APPEND hoverlex_dict_missing_packages dict-${CMAKE_MATCH_1})
  endif()
endforeach()
list(REMOVE_DUPLICATES hoverlex_dict_missing_packages)

# Installing the packages later adds files to these folders, which makes
# CMake look again at its next build.
get_filename_component(hoverlex_dict_trans_dir ${HOVERLEX_DICT_TRANS_FILE} DIRECTORY)
foreach(d ${HOVERLEX_DICT_DICTD_DIR} ${hoverlex_dict_trans_dir})
  if(EXISTS ${d})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${d})
  endif()
endforeach()

set(hoverlex_dict_outputs ${HOVERLEX_DATA_DIR}/en.dic ${HOVERLEX_DATA_DIR}/ru.dic ${HOVERLEX_DATA_DIR}/gr.dic
  ${HOVERLEX_DATA_DIR}/fr.dic)

if(hoverlex_dict_missing)
  list(JOIN hoverlex_dict_missing "\n    " missing_text)
  list(JOIN hoverlex_dict_packages " " packages_text)
  if(HOVERLEX_REQUIRE_DATA)
    list(JOIN hoverlex_dict_missing_packages " " missing_packages_text)
    message(FATAL_ERROR "The dictionaries cannot be built: Debian package(s) missing: ${missing_packages_text}\n"
      "    ${missing_text}\n"
      "Install them with: apt-get install ${missing_packages_text}")
  endif()
  message(WARNING "The dictionaries en.dic, ru.dic, gr.dic and fr.dic will not be built: their sources are missing:\n"
    "    ${missing_text}\n"
    "Install them with: apt-get install ${packages_text}")
  add_custom_target(dictionaries ALL
    COMMAND ${CMAKE_COMMAND} -E echo
      "hoverlex: dictionaries NOT built, the dictionary packages are missing; install: ${packages_text}"
    VERBATIM)
else()
  add_custom_command(OUTPUT ${hoverlex_dict_outputs}
    COMMAND $<TARGET_FILE:hoverlex> mkdic --dictd ${HOVERLEX_DICT_DICTD_DIR} --trans ${HOVERLEX_DICT_TRANS_FILE}
      --out ${HOVERLEX_DATA_DIR}
    DEPENDS hoverlex ${hoverlex_dict_inputs}
    COMMENT "Building the dictionaries en.dic, ru.dic, gr.dic, fr.dic from the dictionary packages"
    VERBATIM)
  add_custom_target(dictionaries ALL DEPENDS ${hoverlex_dict_outputs})
endif()
