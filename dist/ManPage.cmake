# Writes a program's manual page from its own --help texts, so that the page
# says what the installed program says. Run as
#   cmake -DPROGRAM=path -DNAME=ulv -DSUMMARY="one line" -DVERSION=0.1
#         -DCOMMANDS="creature show|gen" -DOUTPUT=ulv.1 -P ManPage.cmake
# COMMANDS lists the commands whose own --help becomes a section each.

function(help_text words result)
  separate_arguments(args UNIX_COMMAND "${words}")
  execute_process(COMMAND "${PROGRAM}" ${args} --help
                  RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NAME} ${words} --help ended with ${status}:\n${errors}")
  endif()
  # Backslashes and hyphens are taken literally; a line that begins with a
  # dot or an apostrophe would be read as a request.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${result} ".nf\n${text}.fi\n" PARENT_SCOPE)
endfunction()

string(TOUPPER "${NAME}" title)
string(REPLACE "-" "\\-" name "${NAME}")
help_text("" usage)
set(page ".TH ${title} 1 \"\" \"Tools-Ulv ${VERSION}\" \"Comandos do usuário\"\n")
string(APPEND page ".SH NOME\n${name} \\- ${SUMMARY}\n")
string(APPEND page ".SH DESCRIÇÃO\n${usage}")
if(COMMANDS)
  string(APPEND page ".SH COMANDOS\n")
  string(REPLACE "|" ";" commands "${COMMANDS}")
  foreach(command IN LISTS commands)
    help_text("${command}" text)
    string(APPEND page ".SS \"${NAME} ${command}\"\n${text}")
  endforeach()
endif()
file(WRITE "${OUTPUT}" "${page}")
