# game_install(TARGET FILES...): installs a game and its data files together
# in one folder, with a launcher on the PATH that starts it by its full path
# (the game finds its data beside its own path).
function(game_install target)
  set(game_dir "${CMAKE_INSTALL_LIBDIR}/${target}")
  install(TARGETS ${target} RUNTIME DESTINATION "${game_dir}")
  install(FILES ${ARGN} DESTINATION "${game_dir}")
  set(launcher "${CMAKE_CURRENT_BINARY_DIR}/${target}.launcher")
  file(WRITE "${launcher}.in"
    "#!/bin/sh\nexec \"@CMAKE_INSTALL_PREFIX@/${game_dir}/${target}\" \"$@\"\n")
  install(CODE "
    set(CMAKE_INSTALL_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${launcher}.in\" \"${launcher}\" @ONLY)
    file(INSTALL \"${launcher}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"
         RENAME ${target}
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  ")
endfunction()
