# What `cmake --install` adds beside the paint program, the runner and the printer definitions:
# the two companions, the manual pages of all four programs, the file types of pictures and blocks
# with their thumbnailer, and the window's desktop entry, icons and software centre entry.
install(TARGETS tintora-convert tintora-preview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/man/tintora-replay.1 ${CMAKE_SOURCE_DIR}/man/tintora-convert.1
              ${CMAKE_SOURCE_DIR}/man/tintora-preview.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/tintora.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/tintora.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
if(TINTORA_WINDOW)
  install(FILES ${CMAKE_SOURCE_DIR}/man/tintora.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/tintora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/org.tintora.Tintora.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/tintora.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons FILES_MATCHING PATTERN "*.png")
endif()
# Installed straight into a system (no staging directory for a package), the desktop learns of the
# new file types at once; a package leaves that to the system's own triggers.
install(CODE "
  if(NOT DEFINED ENV{DESTDIR} OR \"\$ENV{DESTDIR}\" STREQUAL \"\")
    find_program(update_mime update-mime-database)
    if(update_mime)
      execute_process(COMMAND \${update_mime} \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/mime\")
    endif()
  endif()")

# `make deb`: all of that as a Debian package, build/tintora_VERSION_ARCH.deb (package/deb.sh).
find_program(DPKG dpkg)
if(DPKG AND TINTORA_WINDOW AND NOT TINTORA_SANITIZE AND NOT TINTORA_FUZZ)
  execute_process(COMMAND ${DPKG} --print-architecture OUTPUT_VARIABLE deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(TINTORA_DEB ${CMAKE_BINARY_DIR}/tintora_${PROJECT_VERSION}_${deb_arch}.deb)
  add_custom_target(deb
    COMMAND sh ${CMAKE_SOURCE_DIR}/package/deb.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION} ${TINTORA_DEB}
    COMMENT "Building ${TINTORA_DEB}" VERBATIM)
  add_dependencies(deb tintora tintora-replay tintora-convert tintora-preview icons)
endif()
