# Opens the game's real window on a virtual X display smaller than the
# window, runs a few frames and checks the last one: the window must have
# been scaled down to fit the screen, keeping its 480 x 800 shape.
#
#   cmake -DON_DISPLAY=.../on_display.sh -DLUMIVALE=... -DWORK=... -P window_check.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(shot "${WORK}/window.png")
execute_process(
  COMMAND bash "${ON_DISPLAY}" "-screen 0 1024x768x24"
          "${LUMIVALE}" --frames 30 --data-dir "${WORK}/data" --screenshot "${shot}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lumivale under X exited with ${status}\n${out}\n${err}")
endif()
if(NOT EXISTS "${shot}")
  message(FATAL_ERROR "no screenshot was written\n${err}")
endif()
# The PNG header: width and height are the big-endian words at byte 16.
file(READ "${shot}" header OFFSET 16 LIMIT 8 HEX)
string(SUBSTRING "${header}" 0 8 w)
string(SUBSTRING "${header}" 8 8 h)
math(EXPR width "0x${w}")
math(EXPR height "0x${h}")
if(height GREATER 768 OR height LESS 700)
  message(FATAL_ERROR "window ${width} x ${height}: not fitted to a 768-pixel screen")
endif()
math(EXPR shape "${width} * 800 - ${height} * 480")
if(shape GREATER 800 OR shape LESS -800)
  message(FATAL_ERROR "window ${width} x ${height} lost the 480 x 800 shape")
endif()
message(STATUS "window ${width} x ${height}")

# The window's class is the desktop entry's id, so that desktops tie the
# window to its entry and icon (xprop and xwininfo come with x11-utils).
find_program(XPROP xprop)
find_program(XWININFO xwininfo)
if(XPROP AND XWININFO)
  execute_process(
    COMMAND bash "${ON_DISPLAY}" "-screen 0 1024x768x24"
            bash "${CMAKE_CURRENT_LIST_DIR}/window_class.sh" "${LUMIVALE}" "${WORK}/class-data"
    OUTPUT_VARIABLE class ERROR_VARIABLE err)
  if(NOT class MATCHES "WM_CLASS\\(STRING\\) = \"com.quintar.lumivale\", \"com.quintar.lumivale\"")
    message(FATAL_ERROR "the window's class is not the desktop id: '${class}'\n${err}")
  endif()
  message(STATUS "${class}")
endif()
