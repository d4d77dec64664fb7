# The sound "ding.wav" that the dictionary window plays: a short bell-like
# tone made by sox at build time (two sine partials fading out), so that no
# recording is shipped.
find_program(HOVERLEX_SOX sox)
if(HOVERLEX_SOX)
  add_custom_command(OUTPUT ${HOVERLEX_DATA_DIR}/ding.wav
    COMMAND ${HOVERLEX_SOX} -n -r 22050 -c 1 -b 16 ${HOVERLEX_DATA_DIR}/ding.wav
      synth 0.35 sine 1318.5 sine 2637 remix 1-2 fade q 0.005 0.35 0.3 gain -n -6
    COMMENT "Making ding.wav with sox"
    VERBATIM)
  add_custom_target(ding ALL DEPENDS ${HOVERLEX_DATA_DIR}/ding.wav)
elseif(HOVERLEX_REQUIRE_DATA)
  message(FATAL_ERROR "ding.wav cannot be made: sox is missing (apt-get install sox libsox-fmt-base)")
else()
  message(WARNING "sox is missing: ding.wav will not be made (apt-get install sox)")
  add_custom_target(ding ALL
    COMMAND ${CMAKE_COMMAND} -E echo "hoverlex: ding.wav NOT made, sox is missing" VERBATIM)
endif()
