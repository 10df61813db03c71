# Install rules and the Debian package (scripts/package.sh). Everything is installed under the
# GNU directory names: the program, its desktop entry, icons, AppStream data, manual page and
# licence; nothing else.
include(GNUInstallDirs)

set(dist ${PROJECT_SOURCE_DIR}/dist)
set(generated ${CMAKE_BINARY_DIR}/dist)
foreach(file varnok.desktop varnok.metainfo.xml varnok.1 varnok-sign.1 copyright changelog)
  configure_file(${dist}/${file}.in ${generated}/${file} @ONLY)
endforeach()

# Debian wants the manual page and the changelog compressed, at the highest level and without a
# time stamp, so that the package is the same at every build.
foreach(file varnok.1 varnok-sign.1 changelog)
  add_custom_command(OUTPUT ${generated}/${file}.gz
    COMMAND gzip -9 -n -c ${generated}/${file} > ${generated}/${file}.gz
    DEPENDS ${generated}/${file} VERBATIM)
  list(APPEND compressed ${generated}/${file}.gz)
endforeach()
add_custom_target(varnok_dist ALL DEPENDS ${compressed})

if(VARNOK_PACKAGED)
  install(TARGETS varnok_packaged RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
  install(TARGETS varnok RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The operator's signing tool for self-updates, beside the program.
install(TARGETS varnok-sign RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${generated}/varnok.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${VARNOK_APP_ID}.desktop)
install(FILES ${generated}/varnok.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME ${VARNOK_APP_ID}.metainfo.xml)
install(FILES ${dist}/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VARNOK_APP_ID}.svg)
install(FILES ${dist}/icon-256.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME ${VARNOK_APP_ID}.png)
install(FILES ${generated}/varnok.1.gz ${generated}/varnok-sign.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/copyright ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(VARNOK_PACKAGED)
  # Why the package keeps its program in /usr/bin although its section is games.
  install(FILES ${dist}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME varnok)
endif()

# The package builds only what it installs (scripts/package.sh names those targets), so making
# it never rebuilds the tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnok)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VARNOK_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mod manager for World of Tanks")
set(CPACK_PACKAGE_DESCRIPTION
    "Varnok installs, updates and removes World of Tanks mods from a catalogue\n"
    "that a server operator keeps on an FTP server. It mirrors the catalogue into\n"
    "a local library, lets the player choose mods by category, applies per-mod\n"
    "options and keeps the game folder clean. The game runs under Wine, and\n"
    "Varnok finds it through the Wine prefix.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VARNOK_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS wine)
# No maintainer scripts: dpkg triggers of the desktop database and the icon cache notice the
# new desktop entry and icons by themselves.
include(CPack)
