# glowbug_libfuzzer(TARGET OUTPUT_NAME SOURCES files... HEADERS files...): a libFuzzer
# executable from its sources, with AddressSanitizer and UndefinedBehaviorSanitizer. Only
# clang has libFuzzer: with another compiler the executable is built by clang on the side.
# Sets TARGET_PATH in the caller to the executable, for add_test.
function(glowbug_libfuzzer target output_name)
  cmake_parse_arguments(FUZZ "" "" "SOURCES;HEADERS" ${ARGN})
  set(flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -g -O1)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${target} ${FUZZ_SOURCES})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${target} PRIVATE ${flags})
    target_link_options(${target} PRIVATE ${flags})
    set(${target}_PATH $<TARGET_FILE:${target}> PARENT_SCOPE)
  else()
    find_program(CLANGXX NAMES clang++ clang++-14 REQUIRED)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${output_name})
    add_custom_command(OUTPUT ${output}
      COMMAND ${CLANGXX} -std=c++20 -Wall -Wextra -Werror ${flags} -I${PROJECT_SOURCE_DIR}
              ${FUZZ_SOURCES} -o ${output}
      DEPENDS ${FUZZ_SOURCES} ${FUZZ_HEADERS}
      COMMENT "Building ${output_name} with clang")
    add_custom_target(${target} ALL DEPENDS ${output})
    set(${target}_PATH ${output} PARENT_SCOPE)
  endif()
endfunction()
