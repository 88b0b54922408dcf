# LUMIVALE_HARDEN (the package preset): the compiler and linker flags Debian
# builds its packages with, from dpkg-buildflags with every hardening
# feature on: stack protector, _FORTIFY_SOURCE, format checks, RELRO,
# BIND_NOW and a position-independent executable.
option(LUMIVALE_HARDEN "Build with the hardening flags of dpkg-buildflags" OFF)
if(LUMIVALE_HARDEN)
  find_program(LV_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            "${LV_DPKG_BUILDFLAGS}" --get ${kind}
      OUTPUT_VARIABLE LV_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(LV_${kind} UNIX_COMMAND "${LV_${kind}}")
  endforeach()
  add_compile_options(${LV_CPPFLAGS} "$<$<COMPILE_LANGUAGE:C>:${LV_CFLAGS}>"
                      "$<$<COMPILE_LANGUAGE:CXX>:${LV_CXXFLAGS}>")
  add_link_options(${LV_LDFLAGS})
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
endif()
