# glowbug_embed_assets(OUTPUT <file.cpp>)
#
# Adds a build rule, in the calling directory, that runs glowbug-embed on the art files in
# assets/ (GLOWBUG_ART_FILES) and writes <file.cpp>: the definitions of LogoBlock,
# ScrollTextBlock, TitleFont and TextFont that assets/assets.h declares, including nothing but that header. Any target of
# the calling directory that lists <file.cpp> as a source (or a custom command that DEPENDS
# on it) gets it rebuilt whenever an art file or the tool changes. The host program and the
# DOS build (clang -m16) compile the very same generated file.
include_guard(GLOBAL)

# The art files, each named once: the build embeds them, the install puts them beside the
# tools, the tests read them.
set(GLOWBUG_LOGO_FILE ${PROJECT_SOURCE_DIR}/assets/LogoBlock.xb)
set(GLOWBUG_SCROLL_FILE ${PROJECT_SOURCE_DIR}/assets/ScrollTextBlock.xb)
set(GLOWBUG_TITLE_FONT_FILE ${PROJECT_SOURCE_DIR}/assets/fonts/TitleFont.f16)
set(GLOWBUG_TEXT_FONT_FILE ${PROJECT_SOURCE_DIR}/assets/fonts/TextFont.f16)
# The typed banner's own font: not the program's data, the show library's (common/show), and
# installed beside the rest.
set(GLOWBUG_BANNER_FONT_FILE ${PROJECT_SOURCE_DIR}/assets/fonts/BannerFont.tdf)
set(GLOWBUG_ART_FILES ${GLOWBUG_LOGO_FILE} ${GLOWBUG_SCROLL_FILE} ${GLOWBUG_TITLE_FONT_FILE}
    ${GLOWBUG_TEXT_FONT_FILE} ${GLOWBUG_BANNER_FONT_FILE})

function(glowbug_embed_assets)
  cmake_parse_arguments(EMBED "" "OUTPUT" "" ${ARGN})
  if(NOT EMBED_OUTPUT)
    message(FATAL_ERROR "glowbug_embed_assets needs OUTPUT <file.cpp>")
  endif()
  add_custom_command(
    OUTPUT ${EMBED_OUTPUT}
    COMMAND glowbug-embed --logo ${GLOWBUG_LOGO_FILE} --scroll ${GLOWBUG_SCROLL_FILE}
            --title-font ${GLOWBUG_TITLE_FONT_FILE} --text-font ${GLOWBUG_TEXT_FONT_FILE}
            --output ${EMBED_OUTPUT}
    DEPENDS glowbug-embed ${GLOWBUG_ART_FILES}
    COMMENT "Embedding the art files"
    VERBATIM)
endfunction()
