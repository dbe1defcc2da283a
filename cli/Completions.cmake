# Writes ulv's completion script of one shell, as the program makes it from
# its command tree. Run as
#   cmake -DPROGRAM=path/ulv -DSHELL=bash -DOUTPUT=file -P Completions.cmake
cmake_minimum_required(VERSION 3.22)
execute_process(COMMAND "${PROGRAM}" --completions ${SHELL} RESULT_VARIABLE status OUTPUT_FILE "${OUTPUT}"
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ulv --completions ${SHELL} ended with ${status}:\n${errors}")
endif()
