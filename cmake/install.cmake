# What `cmake --install` adds beside the paint program, the runner and the printer definitions:
# the two companions, the manual pages of all four programs, and the window's desktop entry, icons
# and file types.
install(TARGETS tintora-convert tintora-preview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/man/tintora-replay.1 ${CMAKE_SOURCE_DIR}/man/tintora-convert.1
              ${CMAKE_SOURCE_DIR}/man/tintora-preview.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TINTORA_WINDOW)
  install(FILES ${CMAKE_SOURCE_DIR}/man/tintora.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/tintora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/tintora.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons FILES_MATCHING PATTERN "*.png")
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/tintora.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  # Installed straight into a system (no staging directory for a package), the desktop learns of the
  # new file types and icons at once.
  install(CODE "
    if(NOT DEFINED ENV{DESTDIR} OR \"\$ENV{DESTDIR}\" STREQUAL \"\")
      find_program(update_mime update-mime-database)
      if(update_mime)
        execute_process(COMMAND \${update_mime} \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/mime\")
      endif()
    endif()")
endif()
