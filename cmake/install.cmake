# ---- Installing: the binary, the data set, the desktop entry, icons, metainfo and man page.
include(GNUInstallDirs)
install(TARGETS pelloid RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PELLOID_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pelloid
  PATTERN "score.dat" EXCLUDE PATTERN ".*" EXCLUDE PATTERN "*.lock" EXCLUDE PATTERN "icons" EXCLUDE)
install(FILES packaging/pelloid.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/io.github.pelloid.Pelloid.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The man page and the changelog go in compressed, as Debian wants them: gzip -9n stores no
# name or time, so every build writes the same bytes.
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/pelloid.6.gz ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND ${GZIP} -9n -c ${PROJECT_SOURCE_DIR}/packaging/pelloid.6 > ${CMAKE_BINARY_DIR}/pelloid.6.gz
  COMMAND ${GZIP} -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS packaging/pelloid.6 packaging/changelog)
add_custom_target(compressed_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/pelloid.6.gz ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/pelloid.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/pelloid)
foreach(size 48 64 128 256)
  install(FILES ${PELLOID_DATA_DIR}/icons/pelloid-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME pelloid.png OPTIONAL)
endforeach()

set(CPACK_PACKAGE_NAME pelloid)
set(CPACK_PACKAGE_VENDOR "Pelloid for Linux")
# The .deb's Maintainer field: the project's own contact for the packages it builds; a
# distribution's packager builds with theirs (PELLOID_MAINTAINER="Name <mail>" scripts/package.sh).
if(DEFINED ENV{PELLOID_MAINTAINER})
  set(CPACK_PACKAGE_CONTACT "$ENV{PELLOID_MAINTAINER}")
else()
  set(CPACK_PACKAGE_CONTACT "Pelloid for Linux developers <pelloid@users.noreply.github.com>")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Brick-breaking arcade game with 50 boards and a board editor")
# The extended description, in lines a package manager shows as they are.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Move the paddle with the mouse and keep the balls in play to clear fifty"
  "boards of bricks: bricks that take several hits, indestructible walls,"
  "invisible and hardening bricks, chains of explosive ones. Caught capsules"
  "give guns, a catching paddle, split balls, fireballs, slow or fast balls"
  "and more. A board editor, a high-score table and MIDI music complete the"
  "game.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries' packages are found from the binary; the SoundFont is a data dependency.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fluid-soundfont-gm | timgm6mb-soundfont")
include(CPack)
