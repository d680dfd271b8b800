# What `cmake --install` adds beside the paint program, the runner and the printer definitions:
# the two companions, the manual pages of all four programs, and the window's desktop entry and icon.
install(TARGETS tintora-convert tintora-preview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/man/tintora-replay.1 ${CMAKE_SOURCE_DIR}/man/tintora-convert.1
              ${CMAKE_SOURCE_DIR}/man/tintora-preview.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TINTORA_WINDOW)
  install(FILES ${CMAKE_SOURCE_DIR}/man/tintora.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/tintora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/tintora.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
