# ulv_windows_icon(TARGET SVG): the program's icon, drawn from SVG at the
# sizes Windows shows (rsvg-convert, then ImageMagick's convert), built into
# TARGET's .exe as its resource (Explorer and the taskbar show it) and
# installed beside it as tools-ulv.ico for the Start menu entry and the
# uninstaller.
find_program(ULV_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ULV_CONVERT convert REQUIRED)

function(ulv_windows_icon target svg)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${target}-icon)
  set(ico ${work}/tools-ulv.ico)
  set(sizes 16 24 32 48 64 256)
  set(commands COMMAND ${CMAKE_COMMAND} -E make_directory ${work})
  set(pngs)
  foreach(size ${sizes})
    list(APPEND commands COMMAND ${ULV_RSVG_CONVERT} -w ${size} -h ${size} ${svg} -o ${work}/${size}.png)
    list(APPEND pngs ${work}/${size}.png)
  endforeach()
  add_custom_command(OUTPUT ${ico} ${commands} COMMAND ${ULV_CONVERT} ${pngs} ${ico}
                     DEPENDS ${svg} COMMENT "Icon of ${target} for Windows" VERBATIM)
  # The target may live in another folder: the drawing is a target of its
  # own here, and the resource is rebuilt when the drawing changes.
  add_custom_target(${target}-icon DEPENDS ${ico})
  add_dependencies(${target} ${target}-icon)
  file(WRITE ${work}/icon.rc "1 ICON \"${ico}\"\n")
  set_source_files_properties(${work}/icon.rc TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS ${ico})
  target_sources(${target} PRIVATE ${work}/icon.rc)
  install(FILES ${ico} DESTINATION .)
endfunction()
