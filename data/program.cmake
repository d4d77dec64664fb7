# The program itself beside its data, so that ${HOVERLEX_DATA_DIR} is laid
# out as an installation folder: HovLex started there (its working
# directory) finds its dictionaries, base.mem and ding.wav.
add_custom_target(program_layout ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:HovLex> ${HOVERLEX_DATA_DIR}/HovLex
  DEPENDS HovLex
  COMMENT "Copying HovLex into the data folder"
  VERBATIM)
