# What `cmake --install` lays out under the prefix, and the Debian package
# CPack makes of it (scripts/package builds one):
#
#   bin/lumivale                              (games/lumivale in the package)
#   share/lumivale/                           the resource folder
#   share/applications/com.quintar.lumivale.desktop
#   share/icons/hicolor/NxN/apps/lumivale.png  and scalable/apps/lumivale.svg
#   share/metainfo/com.quintar.lumivale.metainfo.xml
#   share/man/man6/lumivale.6.gz
#   share/doc/lumivale/copyright, changelog.gz
#
# and, in a package of its own, bin/lumivale-server, share/man/man8/lumivale-server.8.gz,
# share/lumivale-server/leveldata/ and lib/systemd/system/lumivale-server.service.
#
# The executable finds its data beside itself (../share/lumivale), so any
# prefix works without rebuilding.

set(LV_APP_ID com.quintar.lumivale)
set(LV_PACKAGING "${CMAKE_SOURCE_DIR}/packaging")

# Where the game lives on the web, for the metainfo, the package and the
# copyright file. Placeholders in the reserved example.org domain until the
# project's own addresses are set here (or with -D on the command line).
set(LUMIVALE_HOMEPAGE "https://lumivale.example.org/" CACHE STRING "The game's home page")
set(LUMIVALE_BUG_TRACKER "https://lumivale.example.org/issues" CACHE STRING "Where players report bugs")
set(LUMIVALE_CONTACT "developers@lumivale.example.org" CACHE STRING "The maintainers' mail address")
set(LUMIVALE_SCREENSHOTS "https://lumivale.example.org/screenshots" CACHE STRING
    "Where the tour's screenshots named in the metainfo are published")
set(LUMIVALE_DEVELOPER_ID "org.example.lumivale" CACHE STRING "The developer's reverse-DNS id")

# Debian keeps games in /usr/games: the package preset says so.
set(LUMIVALE_INSTALL_BINDIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING "Where the executable is installed (bin, games)")
install(TARGETS lumivale RUNTIME DESTINATION ${LUMIVALE_INSTALL_BINDIR})
install(DIRECTORY "${LUMIVALE_RES_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/lumivale")
# The metainfo names the addresses above; it is configured here and then
# translated with the desktop entry (assets/CMakeLists.txt, from packaging/po/).
configure_file("${LV_PACKAGING}/${LV_APP_ID}.metainfo.xml.in" "${LV_METAINFO_TEMPLATE}" @ONLY)
install(FILES "${LV_DESKTOP_ENTRY}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${LV_METAINFO}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# The copyright file and the changelog, where Debian keeps them.
configure_file("${LV_PACKAGING}/copyright" "${CMAKE_BINARY_DIR}/doc/copyright" @ONLY)
configure_file("${LV_PACKAGING}/changelog" "${CMAKE_BINARY_DIR}/doc/changelog" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/doc/copyright" "${CMAKE_BINARY_DIR}/doc/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${LV_PACKAGING}/lintian-overrides" DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
        RENAME lumivale)

# The icon, drawn from the game's own art at the sizes of the hicolor theme.
set(LV_ICON_SIZES 16 24 32 48 64 128 256 512)
set(LV_ICON_DIR "${CMAKE_BINARY_DIR}/icons/hicolor")
set(LV_ICON_OUTPUTS "${LV_ICON_DIR}/scalable/apps/lumivale.svg")
foreach(size IN LISTS LV_ICON_SIZES)
  list(APPEND LV_ICON_OUTPUTS "${LV_ICON_DIR}/${size}x${size}/apps/lumivale.png")
endforeach()
add_custom_command(OUTPUT ${LV_ICON_OUTPUTS}
  COMMAND "${LV_PYTHON}" -B "${CMAKE_SOURCE_DIR}/tools/assetgen/icon.py" "${LV_ICON_DIR}" ${LV_ICON_SIZES}
  DEPENDS "${CMAKE_SOURCE_DIR}/tools/assetgen/icon.py" "${CMAKE_SOURCE_DIR}/tools/assetgen/svgkit.py"
  COMMENT "Drawing the application icon"
  VERBATIM)

# The manual page, written from the option table that --help is made of, and
# compressed as Debian keeps manual pages.
set(LV_MANUAL_PAGE "${CMAKE_BINARY_DIR}/man/lumivale.6")
add_custom_command(OUTPUT "${LV_MANUAL_PAGE}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/man"
  COMMAND lumivale-manual-page "${LV_MANUAL_PAGE}" "${LUMIVALE_RELEASE_DATE}" "${PROJECT_VERSION}" "${LUMIVALE_DATA_DIR}"
  DEPENDS lumivale-manual-page
  COMMENT "Writing the manual page"
  VERBATIM)
find_program(LV_GZIP gzip REQUIRED)
add_custom_command(OUTPUT "${LV_MANUAL_PAGE}.gz"
  COMMAND "${LV_GZIP}" -9 -n -c "${LV_MANUAL_PAGE}" > "${LV_MANUAL_PAGE}.gz"
  DEPENDS "${LV_MANUAL_PAGE}"
  COMMENT "Compressing the manual page")
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/doc/changelog.gz"
  COMMAND "${LV_GZIP}" -9 -n -c "${CMAKE_BINARY_DIR}/doc/changelog" > "${CMAKE_BINARY_DIR}/doc/changelog.gz"
  DEPENDS "${CMAKE_BINARY_DIR}/doc/changelog"
  COMMENT "Compressing the changelog")
add_custom_target(lumivale_packaging ALL DEPENDS ${LV_ICON_OUTPUTS} "${LV_MANUAL_PAGE}.gz"
                                                 "${CMAKE_BINARY_DIR}/doc/changelog.gz")
install(DIRECTORY "${LV_ICON_DIR}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
install(FILES "${LV_MANUAL_PAGE}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")

# The Debian package. The libraries the executable links come from
# dpkg-shlibdeps; what it only finds at run time (fonts through fontconfig,
# EGL and the Mesa drivers SDL loads, xdg-open for links) is named here. The
# large Noto fonts (every script, CJK among them) are recommended: without
# them fontconfig falls back on Liberation and DejaVu, which every text in
# a Latin, Greek or Cyrillic language needs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumivale)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Lumivale developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "maze game: steer a small bug through a thousand mazes")
set(CPACK_PACKAGE_DESCRIPTION
  "A small bug runs from junction to junction through 1000 stage mazes, time
attack, 600 dark stages lit by torches and flashes, and two-player races.
It plays with the mouse, the keyboard or a game controller.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lumivale developers <${LUMIVALE_CONTACT}>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LUMIVALE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libgl1-mesa-dri, libegl-mesa0, fonts-liberation2, fonts-dejavu-core, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core, fonts-noto-cjk")
set(CPACK_STRIP_FILES ON)

# lumivale-server, its manual page and its systemd unit make a package of
# their own beside the game's: lumivale-server_VERSION_ARCH.deb.
install(TARGETS lumivale-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
configure_file("${LV_PACKAGING}/lumivale-server.8.in" "${CMAKE_BINARY_DIR}/man/lumivale-server.8" @ONLY)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/man/lumivale-server.8.gz"
  COMMAND "${LV_GZIP}" -9 -n -c "${CMAKE_BINARY_DIR}/man/lumivale-server.8" > "${CMAKE_BINARY_DIR}/man/lumivale-server.8.gz"
  DEPENDS "${CMAKE_BINARY_DIR}/man/lumivale-server.8"
  COMMENT "Compressing the server's manual page")
add_custom_target(lumivale_server_packaging ALL DEPENDS "${CMAKE_BINARY_DIR}/man/lumivale-server.8.gz")
install(FILES "${CMAKE_BINARY_DIR}/man/lumivale-server.8.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man8" COMPONENT server)
install(FILES "${LV_PACKAGING}/lumivale-server.service" DESTINATION lib/systemd/system COMPONENT server)
install(FILES "${CMAKE_BINARY_DIR}/doc/copyright" "${CMAKE_BINARY_DIR}/doc/changelog.gz"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/lumivale-server" COMPONENT server)
# The level files, for the relay's check of race finishes.
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/leveldata/" DESTINATION "${CMAKE_INSTALL_DATADIR}/lumivale-server/leveldata"
  COMPONENT server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified server)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME lumivale)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME lumivale-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "libc6")
# With a package per component each has its own description; CPack puts the
# project's summary line above both.
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_SERVER_DESCRIPTION "lumivale-server, the game's online games service: sign-in, world
leaderboards of verified runs, the cloud record, quick match, invitation
codes and a race relay, on SQLite or a shared PostgreSQL.")
include(CPack)
