# cmake -DBUILD_DIR=... -DWORK=... -DMANIFEST=... -DVERSION=... -DAPP_ID=...
#       -DICON_SIZES=... [-DAPPSTREAMCLI=...] [-DDESKTOP_FILE_VALIDATE=...] -P install_check.cmake
#
# Installs BUILD_DIR into WORK/prefix, checks the standard layout (every
# resource the game loads, the desktop entry, the icon at each theme size,
# the AppStream metainfo, the manual page) and runs the installed game:
# --version, then headless to a screenshot.

function(fail what)
  message(FATAL_ERROR "install check: ${what}")
endfunction()

file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("cmake --install failed: ${err}")
endif()

set(data "${prefix}/share/lumivale")
file(STRINGS "${MANIFEST}" names REGEX "^[^#]")
list(LENGTH names count)
if(count LESS 100)
  fail("the manifest lists only ${count} resources")
endif()
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  if(name AND NOT EXISTS "${data}/${name}")
    fail("${name} is not installed")
  endif()
endforeach()
file(GLOB levels "${data}/leveldata/level*.dat")
list(LENGTH levels level_count)
if(NOT level_count EQUAL 1000)
  fail("${level_count} level files installed, not 1000")
endif()

foreach(f "bin/lumivale" "share/applications/${APP_ID}.desktop" "share/metainfo/${APP_ID}.metainfo.xml"
          "share/man/man6/lumivale.6.gz" "share/icons/hicolor/scalable/apps/lumivale.svg"
          "share/doc/lumivale/copyright" "share/doc/lumivale/changelog.gz")
  if(NOT EXISTS "${prefix}/${f}")
    fail("${f} is not installed")
  endif()
endforeach()
# Each icon is a PNG of its folder's size (width and height from the header).
string(REPLACE "," ";" ICON_SIZES "${ICON_SIZES}")
foreach(size IN LISTS ICON_SIZES)
  set(icon "${prefix}/share/icons/hicolor/${size}x${size}/apps/lumivale.png")
  if(NOT EXISTS "${icon}")
    fail("no ${size}x${size} icon")
  endif()
  file(READ "${icon}" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 magic)
  string(SUBSTRING "${header}" 32 8 w)
  string(SUBSTRING "${header}" 40 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  if(NOT magic STREQUAL "89504e470d0a1a0a" OR NOT w EQUAL size OR NOT h EQUAL size)
    fail("the ${size}x${size} icon is ${w}x${h}")
  endif()
endforeach()

if(APPSTREAMCLI)
  execute_process(COMMAND "${APPSTREAMCLI}" validate --pedantic --no-net "${prefix}/share/metainfo/${APP_ID}.metainfo.xml"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    fail("the metainfo is not valid: ${out}")
  endif()
endif()
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${prefix}/share/applications/${APP_ID}.desktop"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR out)
    fail("the desktop entry is not valid: ${out}")
  endif()
endif()

execute_process(COMMAND "${prefix}/bin/lumivale" --version
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "lumivale ${VERSION}\n")
  fail("lumivale --version said '${out}' (${rc}): ${err}")
endif()

# The installed game, headless, on its logo screen, from its own data.
set(ENV{LUMIVALE_RESOURCES} "")
execute_process(COMMAND "${prefix}/bin/lumivale" --headless --frames 60 --data-dir "${WORK}/player"
                        --screenshot "${WORK}/shot.png"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("the installed game failed (${rc}): ${err}")
endif()
if(NOT EXISTS "${WORK}/shot.png")
  fail("the installed game wrote no screenshot")
endif()
# A 480 x 800 frame; one colour alone (no logo drawn from the installed
# pictures) packs into a few hundred bytes.
file(READ "${WORK}/shot.png" header LIMIT 24 HEX)
string(SUBSTRING "${header}" 32 8 w)
string(SUBSTRING "${header}" 40 8 h)
math(EXPR w "0x${w}")
math(EXPR h "0x${h}")
file(SIZE "${WORK}/shot.png" shot_size)
if(NOT w EQUAL 480 OR NOT h EQUAL 800 OR shot_size LESS 4000)
  fail("the screenshot is ${w}x${h} in ${shot_size} bytes, not the logo screen")
endif()
if(NOT EXISTS "${WORK}/player/settings.db")
  fail("the installed game kept no player data")
endif()
message(STATUS "installed into ${prefix} and ran it: ${WORK}/shot.png")
