# The Windows programs go side by side into the top of the prefix, where
# dist/windows/deploy.sh puts the DLLs, Qt's plugins and translations and the
# licence texts beside them.
foreach(program tools-ulv ulv)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION .)
  endif()
endforeach()
