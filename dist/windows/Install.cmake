# The Windows programs go side by side into the top of the prefix, with the
# editor's icon; dist/windows/deploy.sh puts the DLLs, Qt's plugins and
# translations and the licence texts beside them.
include(${CMAKE_CURRENT_LIST_DIR}/Icon.cmake)
foreach(program tools-ulv ulv)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION .)
  endif()
endforeach()
if(TARGET tools-ulv)
  ulv_windows_icon(tools-ulv ${CMAKE_CURRENT_SOURCE_DIR}/tools-ulv.svg)
endif()
