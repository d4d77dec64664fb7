# The symbols memory that Setup installs, base.mem, taught by "hoverlex teach"
# from screen fonts in pixel sizes 11 to 16, with the words of the built
# dictionaries and of the dictionary packages' German and French indexes for
# the letters that touch. symbols.txt beside it lists the symbols it was
# taught. Both are rebuilt only when the tool, a font or a word list changes,
# and come out the same for the same inputs.
#
# One memory cannot hold every common font well: the twelve tables vote
# independently, so the variants of one font widen what each symbol's
# entries accept until symbols of other fonts collect all twelve votes. Of
# the memories measured over all six default faces (DejaVu Sans, Serif and
# Sans Mono, Liberation Sans, Serif and Mono) and all six sizes, the one
# taught from the two monospace faces read the most words, so it is the one
# shipped; "hoverlex teach --font FAMILY --size N" makes a memory for the
# font of a desktop, which reads far better there.

set(hoverlex_basemem_packages fonts-dejavu-core fonts-liberation2)
set(hoverlex_basemem_families "DejaVu Sans Mono" "Liberation Mono")
set(hoverlex_basemem_fonts
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
  /usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf)
set(hoverlex_basemem_outputs ${HOVERLEX_DATA_DIR}/base.mem ${HOVERLEX_DATA_DIR}/symbols.txt)

# Included after the dictionaries' part, whose dictionaries give the word
# lists.
function(hoverlex_basemem_rules)
  set(missing)
  foreach(f ${hoverlex_basemem_fonts})
    if(NOT EXISTS ${f})
      list(APPEND missing ${f})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing "\n    " missing_text)
    list(JOIN hoverlex_basemem_packages " " packages_text)
    if(HOVERLEX_REQUIRE_DATA)
      message(FATAL_ERROR "base.mem cannot be built: its fonts are missing:\n    ${missing_text}\n"
        "Install them with: apt-get install ${packages_text}")
    endif()
    message(WARNING "base.mem will not be built: its fonts are missing:\n    ${missing_text}\n"
      "Install them with: apt-get install ${packages_text}")
    add_custom_target(basemem ALL
      COMMAND ${CMAKE_COMMAND} -E echo "hoverlex: base.mem NOT built, the fonts are missing; install: ${packages_text}"
      VERBATIM)
    return()
  endif()

  set(word_args)
  set(word_files)
  if(NOT hoverlex_dict_missing)
    foreach(lang en ru)
      list(APPEND word_args --words ${HOVERLEX_DATA_DIR}/${lang}.dic)
      list(APPEND word_files ${HOVERLEX_DATA_DIR}/${lang}.dic)
    endforeach()
  endif()
  # The built German and French dictionaries are transliterated already;
  # the packages' indexes keep the letters as they are drawn.
  foreach(index freedict-deu-fra freedict-fra-deu)
    if(EXISTS /usr/share/dictd/${index}.index)
      list(APPEND word_args --words /usr/share/dictd/${index}.index)
      list(APPEND word_files /usr/share/dictd/${index}.index)
    endif()
  endforeach()
  set(font_args)
  foreach(family ${hoverlex_basemem_families})
    list(APPEND font_args --font ${family})
  endforeach()
  if(NOT word_files)
    message(WARNING "base.mem will be taught without word lists: letters that touch in words are not learned")
  endif()

  add_custom_command(OUTPUT ${hoverlex_basemem_outputs}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
      $<TARGET_FILE:hoverlex> teach --quiet ${font_args} --sizes 11-16 ${word_args} --max-words 300
      --out ${HOVERLEX_DATA_DIR}/base.mem --symbols ${HOVERLEX_DATA_DIR}/symbols.txt
    DEPENDS hoverlex ${hoverlex_basemem_fonts} ${word_files}
    COMMENT "Teaching base.mem from the screen fonts"
    VERBATIM)
  add_custom_target(basemem ALL DEPENDS ${hoverlex_basemem_outputs})
  # The word lists are the dictionaries target's outputs: without the target-level order, a parallel
  # Makefile build runs mkdic a second time for this target, into the same files at the same moment.
  if(NOT hoverlex_dict_missing)
    add_dependencies(basemem dictionaries)
  endif()
endfunction()
hoverlex_basemem_rules()
