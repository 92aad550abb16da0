# cmake -DNM=<llvm-nm> -DELF=<image.elf> -DTOP=<memory_top.bin> -DOUT=<GLOWUNP.places>
#       -P data_places.cmake
#
# Writes where the program's constant data lies in the flat image: one line per object,
# "NAME OFFSET SIZE" in decimal, OFFSET counted from the image file's first byte (loaded at
# 100h). glowbug-make writes another show's bytes at these places. Every object must be
# found, with the size the program declares, or the build stops. A last line
# "MemoryTop VALUE" is the first offset of the segment the image's run never touches (the
# packer's MEMORY-TOP word, 0 meaning the whole segment).
set(names LogoBlock ScrollTextBlock TitleFont ScrollRows CreditLines ShowLook)
set(sizes 4000 1920 4096 2 320 193)
execute_process(COMMAND ${NM} -S --defined-only ${ELF} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} cannot read ${ELF}")
endif()
set(out "")
foreach(name size IN ZIP_LISTS names sizes)
  string(REGEX MATCH "([0-9a-f]+) ([0-9a-f]+) [rRdD] ${name}\n" found "${symbols}")
  if(NOT found)
    message(FATAL_ERROR "${ELF} has no data object ${name}")
  endif()
  math(EXPR address "0x${CMAKE_MATCH_1}")
  math(EXPR length "0x${CMAKE_MATCH_2}")
  if(NOT length EQUAL size)
    message(FATAL_ERROR "${name} is ${length} bytes in ${ELF}, not ${size}")
  endif()
  math(EXPR offset "${address} - 256")
  string(APPEND out "${name} ${offset} ${length}\n")
endforeach()
file(READ ${TOP} top HEX)
if(NOT top MATCHES "^([0-9a-f][0-9a-f])([0-9a-f][0-9a-f])$")
  message(FATAL_ERROR "${TOP} does not hold one word")
endif()
math(EXPR top "0x${CMAKE_MATCH_2}${CMAKE_MATCH_1}")
string(APPEND out "MemoryTop ${top}\n")
file(WRITE ${OUT} "${out}")
