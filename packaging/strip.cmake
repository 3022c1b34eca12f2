# Run by cpack on the staged files before they are packed: the executable
# stripped as Debian's dh_strip does, its compiler notes (.comment) too.
file(GLOB_RECURSE executables "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(executable IN LISTS executables)
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note --strip-unneeded "${executable}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip failed on ${executable}")
  endif()
endforeach()
