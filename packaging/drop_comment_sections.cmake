# Run by CPack on the staged files before it packs them: the C runtime's start-up objects
# bring GCC's banner into every executable as a .comment section, which no one reads and
# Debian's strip removes; CMake's strip keeps it.
file(GLOB_RECURSE staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(executables ${staged})
list(FILTER executables INCLUDE REGEX "/bin/[^/]+$")
if(NOT executables)
  message(FATAL_ERROR "no executables staged under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(executable IN LISTS executables)
  execute_process(COMMAND "${CPACK_GLOWBUG_OBJCOPY}" --remove-section=.comment "${executable}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
