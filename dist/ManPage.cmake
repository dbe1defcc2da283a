# Writes a program's manual page from a page of sections (TEMPLATE) and the
# program's own --help texts, so that the options and commands the page lists
# are what the installed program says. Run as
#   cmake -DPROGRAM=path -DNAME=ulv -DSUMMARY="one line" -DVERSION=0.1
#         -DTEMPLATE=ulv.man -DCOMMANDS="creature show|gen" -DOUTPUT=ulv.1 -P ManPage.cmake
# In the template, @HELP@ stands for the program's --help and @COMMANDS@ for
# a subsection per command in COMMANDS, with that command's --help.
# OUTPUT is written gzipped, as OUTPUT.gz.
cmake_minimum_required(VERSION 3.22)

# The help texts are set in the page's body three columns in, so that a page
# shown 80 columns wide holds them. The page's source writes each hyphen as
# "\-", one column more: ulv lays its help out in 73 columns, so that a line
# of options (a command's in the list of commands: ten hyphens or so) stays
# within 80 columns there too. The editor's help is narrower than that.
set(help_columns 73)

function(help_text words result)
  separate_arguments(args UNIX_COMMAND "${words}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env COLUMNS=${help_columns} "${PROGRAM}" ${args} --help
                  RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NAME} ${words} --help ended with ${status}:\n${errors}")
  endif()
  # Backslashes and hyphens are taken literally; a line that begins with a
  # dot or an apostrophe would be read as a request.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${result} ".in 3n\n.nf\n${text}.fi\n.in\n" PARENT_SCOPE)
endfunction()

string(TOUPPER "${NAME}" title)
string(REPLACE "-" "\\-" name "${NAME}")
help_text("" usage)
set(sections "")
if(COMMANDS)
  string(REPLACE "|" ";" commands "${COMMANDS}")
  foreach(command IN LISTS commands)
    help_text("${command}" text)
    string(APPEND sections ".SS \"${NAME} ${command}\"\n${text}")
  endforeach()
endif()
file(READ "${TEMPLATE}" body)
# The texts go in whole lines: the placeholder's own line end is dropped.
string(REPLACE "@HELP@\n" "${usage}" body "${body}")
string(REPLACE "@COMMANDS@\n" "${sections}" body "${body}")
set(page ".TH ${title} 1 \"\" \"Tools-Ulv ${VERSION}\" \"Comandos do usuário\"\n")
string(APPEND page ".SH NOME\n${name} \\- ${SUMMARY}\n${body}")
file(WRITE "${OUTPUT}" "${page}")
# Installed compressed, without a name or time stamp in the header, so the
# same page gives the same bytes.
execute_process(COMMAND gzip -9nf "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${OUTPUT} ended with ${status}")
endif()
