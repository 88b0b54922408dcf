# What `cmake --install` lays out under the prefix, and the Debian package
# CPack makes of it (scripts/package builds one):
#
#   bin/lumivale
#   share/lumivale/                           the resource folder
#   share/applications/com.quintar.lumivale.desktop
#   share/icons/hicolor/NxN/apps/lumivale.png  and scalable/apps/lumivale.svg
#   share/metainfo/com.quintar.lumivale.metainfo.xml
#   share/man/man6/lumivale.6.gz
#
# The executable finds its data beside itself (../share/lumivale), so any
# prefix works without rebuilding.

set(LV_APP_ID com.quintar.lumivale)
set(LV_PACKAGING "${CMAKE_SOURCE_DIR}/packaging")

install(TARGETS lumivale RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY "${LUMIVALE_RES_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/lumivale")
install(FILES "${LV_PACKAGING}/${LV_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${LV_PACKAGING}/${LV_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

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
add_custom_target(lumivale_packaging ALL DEPENDS ${LV_ICON_OUTPUTS} "${LV_MANUAL_PAGE}.gz")
install(DIRECTORY "${LV_ICON_DIR}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
install(FILES "${LV_MANUAL_PAGE}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")

# The Debian package. The libraries the executable links come from
# dpkg-shlibdeps; what it only finds at run time (fonts through fontconfig,
# EGL and the Mesa drivers SDL loads, xdg-open for links) is named here.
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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lumivale developers <lumivale@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libegl1, libgl1-mesa-dri, libegl-mesa0, fonts-noto-core, fonts-noto-cjk, fonts-dejavu-core, xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
