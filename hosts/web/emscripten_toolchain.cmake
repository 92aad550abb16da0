# The preset web's toolchain: the distribution's emscripten, found through the emcc on PATH,
# with the settings its own toolchain file gets wrong on a Debian machine.
find_program(GLOWBUG_EMCC emcc REQUIRED)
get_filename_component(glowbug_emcc_real ${GLOWBUG_EMCC} REALPATH)
get_filename_component(glowbug_emscripten_root ${glowbug_emcc_real} DIRECTORY)

# Build-time tools (the art embedder) run under node. Emscripten's own default adds a flag
# that current node refuses, and its loader fetches the .wasm under node 18 and later
# unless fetch is switched off.
find_program(GLOWBUG_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${GLOWBUG_NODE};--no-experimental-fetch
    CACHE STRING "How build-time tools made by emscripten run")

include(${glowbug_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

# emcc's link step runs node scripts that need the distribution's node modules (acorn), which
# node does not search by itself.
find_path(GLOWBUG_NODE_MODULES acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs
          /usr/lib/node_modules NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${GLOWBUG_NODE_MODULES})

# The software PC ends the program by throwing through it; without these a throw is an
# uncaught JavaScript error. Asyncify cannot be combined with wasm exceptions here, so these
# are emscripten's JavaScript-based exceptions.
set(CMAKE_CXX_FLAGS_INIT -fexceptions)
set(CMAKE_EXE_LINKER_FLAGS_INIT -fexceptions)
