# The real-mode build: GLOWBUG.COM for DOS, from the same core and runtime sources as the
# host program, with platform/dos/ under them instead of the software PC.
#
# How it is built, and why this way: the DOS program is a second build inside the ordinary
# host build (option GLOWBUG_DOS, preset `dos`), made of custom commands rather than a second
# CMake toolchain. The host tools of the same tree (the embed tool that turns the art into a
# source file at build time, glowbug-trace that the DOSBox tests compare with) are then built
# and run in the same build, and GLOWBUG.COM always compiles exactly the sources that the
# target glowbug_program holds, generated ones included.
#
# The compiler is clang with -m16: 32-bit code with operand-size prefixes that runs in real
# mode on a 386 or later. Freestanding C++20 (only <stdint.h> from outside), no exceptions, no
# RTTI, no library; -Oz, -mregparm=3 and link-time optimisation, because every byte counts
# in a 64 KiB tiny-model program that carries 14 KiB of art. The stack DOS hands a .COM is
# word-aligned (SP = FFFEh) and nothing in real mode needs more: -mstack-alignment=2 says
# so and spares every frame the padding to 16 bytes. ld.lld links at offset 100h
# (platform/dos/glowbug.ld) and llvm-objcopy makes the flat image.

option(GLOWBUG_DOS "Also build the DOS program GLOWBUG.COM (clang -m16, ld.lld)" OFF)

set(GLOWBUG_DOS_DIR ${CMAKE_CURRENT_LIST_DIR})

if(GLOWBUG_DOS OR GLOWBUG_PAGE_ONLY)
  find_program(GLOWBUG_DOS_CXX NAMES clang++-14 clang++ REQUIRED)
  find_program(GLOWBUG_DOS_LD NAMES ld.lld-14 ld.lld REQUIRED)
  find_program(GLOWBUG_DOS_OBJCOPY NAMES llvm-objcopy-14 llvm-objcopy REQUIRED)
  find_program(GLOWBUG_DOS_NM NAMES llvm-nm-14 llvm-nm REQUIRED)
endif()

set(GLOWBUG_DOS_CXX_FLAGS
    -m16 -march=i386 -std=c++20
    -ffreestanding -nostdlib -nostdlibinc -fno-exceptions -fno-rtti
    -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pic -fno-stack-protector
    -fno-threadsafe-statics -ffunction-sections -fdata-sections
    -Oz -mregparm=3 -flto -mstack-alignment=2
    -Wall -Wextra -Wpedantic -Wshadow)
if(GLOWBUG_WERROR)
  list(APPEND GLOWBUG_DOS_CXX_FLAGS -Werror)
endif()
set(GLOWBUG_DOS_ASM_FLAGS -m16 -march=i386)

# The platform of the real PC, under every .COM of the project.
set(GLOWBUG_DOS_PLATFORM_SOURCES
    ${GLOWBUG_DOS_DIR}/start.S
    ${GLOWBUG_DOS_DIR}/interrupt_call.S
    ${GLOWBUG_DOS_DIR}/interrupt_entry.S
    ${GLOWBUG_DOS_DIR}/interrupt_entries.cpp
    ${GLOWBUG_DOS_DIR}/delay.S
    ${GLOWBUG_DOS_DIR}/far_memory.cpp
    ${GLOWBUG_DOS_DIR}/primitives.cpp
    ${GLOWBUG_DOS_DIR}/freestanding.cpp)

# glowbug_dos_com(<target> <FILE.COM> SOURCES <sources...> [DEPENDS <targets...>])
# Compiles the sources (C++ or .S) for real mode and links them, with start.S first, into
# <FILE.COM> in the top of the build tree; <target> builds it.
function(glowbug_dos_com target com)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "SOURCES;DEPENDS")
  set(objdir ${CMAKE_CURRENT_BINARY_DIR}/${target}.dir)
  set(includes -I${PROJECT_SOURCE_DIR})
  set(objects)
  foreach(src IN LISTS ARG_SOURCES)
    if(NOT src MATCHES "\\.(cpp|cc|cxx|S)$")
      continue()  # headers listed among the sources
    endif()
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    if(rel MATCHES "^\\.\\./")
      file(RELATIVE_PATH rel ${PROJECT_BINARY_DIR} ${src})
      set(rel generated/${rel})
    endif()
    set(obj ${objdir}/${rel}.o)
    get_filename_component(objparent ${obj} DIRECTORY)
    file(MAKE_DIRECTORY ${objparent})
    if(src MATCHES "\\.S$")
      set(flags ${GLOWBUG_DOS_ASM_FLAGS})
    else()
      set(flags ${GLOWBUG_DOS_CXX_FLAGS})
    endif()
    add_custom_command(
      OUTPUT ${obj}
      COMMAND ${GLOWBUG_DOS_CXX} ${flags} ${includes} -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src}
      DEPFILE ${obj}.d
      COMMENT "Compiling ${rel} for real mode"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(elf ${objdir}/${target}.elf)
  set(out ${PROJECT_BINARY_DIR}/${com})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${GLOWBUG_DOS_LD} -T ${GLOWBUG_DOS_DIR}/glowbug.ld --gc-sections -o ${elf}
            ${objects}
    COMMAND ${GLOWBUG_DOS_OBJCOPY} -O binary ${elf} ${out}
    DEPENDS ${objects} ${GLOWBUG_DOS_DIR}/glowbug.ld
    BYPRODUCTS ${elf}
    COMMENT "Linking ${com}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${out})
  if(ARG_DEPENDS)
    add_dependencies(${target} ${ARG_DEPENDS})
  endif()
  set_target_properties(${target} PROPERTIES GLOWBUG_COM_FILE ${out} GLOWBUG_ELF_FILE ${elf})
endfunction()

# The program image GLOWUNP.COM, built from the sources of glowbug_program and the real PC's
# platform (it runs as it is too, and the tests that patch bytes work on it), the unpacker
# (unpacker.S), the image's memory top and GLOWUNP.places, where the show's data lies in the
# image: the parts glowbug-make and the kit's page make a .COM of.
function(glowbug_dos_parts)
  get_target_property(program_sources glowbug_program SOURCES)
  glowbug_dos_com(glowbug_image GLOWUNP.COM
                  SOURCES ${GLOWBUG_DOS_PLATFORM_SOURCES} ${program_sources}
                  DEPENDS glowbug_program)
  glowbug_dos_com(glowbug_unpacker UNPACKER.BIN SOURCES ${GLOWBUG_DOS_DIR}/unpacker.S)
  get_target_property(image glowbug_image GLOWBUG_COM_FILE)
  get_target_property(elf glowbug_image GLOWBUG_ELF_FILE)
  get_target_property(unpacker glowbug_unpacker GLOWBUG_COM_FILE)
  set(top ${CMAKE_CURRENT_BINARY_DIR}/glowbug_image.dir/memory_top.bin)
  add_custom_command(
    OUTPUT ${top}
    COMMAND ${GLOWBUG_DOS_OBJCOPY} --dump-section .memory_top=${top} ${elf} ${top}.elf
    DEPENDS ${image}
    BYPRODUCTS ${top}.elf
    COMMENT "The memory top of GLOWUNP.COM"
    VERBATIM)
  set(places ${PROJECT_BINARY_DIR}/GLOWUNP.places)
  add_custom_command(
    OUTPUT ${places}
    COMMAND ${CMAKE_COMMAND} -DNM=${GLOWBUG_DOS_NM} -DELF=${elf} -DTOP=${top} -DOUT=${places}
            -P ${GLOWBUG_DOS_DIR}/data_places.cmake
    DEPENDS ${image} ${top} ${GLOWBUG_DOS_DIR}/data_places.cmake
    COMMENT "Finding the data places of GLOWUNP.COM"
    VERBATIM)
  add_custom_target(glowbug_dos_parts ALL DEPENDS ${top} ${places})
  add_dependencies(glowbug_dos_parts glowbug_image glowbug_unpacker)
  set_target_properties(glowbug_dos_parts PROPERTIES GLOWBUG_IMAGE_FILE ${image}
                        GLOWBUG_PLACES_FILE ${places} GLOWBUG_MEMORY_TOP_FILE ${top}
                        GLOWBUG_ELF_FILE ${elf} GLOWBUG_UNPACKER_FILE ${unpacker})
endfunction()

# GLOWBUG.COM, packed: the unpacker in front of the program image packed by glowbug-pack
# (common/pack/lz_gamma.h).
function(glowbug_dos_program)
  glowbug_dos_parts()
  foreach(part IMAGE PLACES MEMORY_TOP ELF UNPACKER)
    get_target_property(${part} glowbug_dos_parts GLOWBUG_${part}_FILE)
  endforeach()
  set(out ${PROJECT_BINARY_DIR}/GLOWBUG.COM)
  add_custom_command(
    OUTPUT ${out}
    COMMAND glowbug-pack ${UNPACKER} ${IMAGE} ${MEMORY_TOP} -o ${out}
    DEPENDS ${IMAGE} ${UNPACKER} ${MEMORY_TOP} glowbug-pack
    COMMENT "Packing GLOWBUG.COM"
    VERBATIM)
  add_custom_target(glowbug_com ALL DEPENDS ${out} ${PLACES})
  add_dependencies(glowbug_com glowbug_dos_parts)
  set_target_properties(glowbug_com PROPERTIES GLOWBUG_COM_FILE ${out} GLOWBUG_IMAGE_FILE ${IMAGE}
                        GLOWBUG_PLACES_FILE ${PLACES} GLOWBUG_MEMORY_TOP_FILE ${MEMORY_TOP}
                        GLOWBUG_ELF_FILE ${ELF} GLOWBUG_UNPACKER_FILE ${UNPACKER})
endfunction()

if(GLOWBUG_PAGE_ONLY)
  glowbug_dos_parts()
elseif(GLOWBUG_DOS)
  glowbug_dos_program()
endif()
