# glowbug_embed_assets(OUTPUT <file.cpp>)
#
# Adds a build rule, in the calling directory, that runs glowbug-embed on the art files in
# assets/ and writes <file.cpp>: the definitions of LogoBlock, ScrollTextBlock, TitleFont and
# TextFont that assets/assets.h declares, including nothing but that header. Any target of
# the calling directory that lists <file.cpp> as a source (or a custom command that DEPENDS
# on it) gets it rebuilt whenever an art file or the tool changes. The host program and the
# DOS build (clang -m16) compile the very same generated file.
include_guard(GLOBAL)

set(GLOWBUG_ART_FILES
  ${PROJECT_SOURCE_DIR}/assets/LogoBlock.xb
  ${PROJECT_SOURCE_DIR}/assets/ScrollTextBlock.xb
  ${PROJECT_SOURCE_DIR}/assets/fonts/TitleFont.f16
  ${PROJECT_SOURCE_DIR}/assets/fonts/TextFont.f16)

function(glowbug_embed_assets)
  cmake_parse_arguments(EMBED "" "OUTPUT" "" ${ARGN})
  if(NOT EMBED_OUTPUT)
    message(FATAL_ERROR "glowbug_embed_assets needs OUTPUT <file.cpp>")
  endif()
  list(GET GLOWBUG_ART_FILES 0 logo)
  list(GET GLOWBUG_ART_FILES 1 scroll)
  list(GET GLOWBUG_ART_FILES 2 title_font)
  list(GET GLOWBUG_ART_FILES 3 text_font)
  add_custom_command(
    OUTPUT ${EMBED_OUTPUT}
    COMMAND glowbug-embed --logo ${logo} --scroll ${scroll} --title-font ${title_font}
            --text-font ${text_font} --output ${EMBED_OUTPUT}
    DEPENDS glowbug-embed ${GLOWBUG_ART_FILES}
    COMMENT "Embedding the art files"
    VERBATIM)
endfunction()
