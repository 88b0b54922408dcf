// Defaults the sanitizers ask for at start and at exit (this file and
// AsanDefaults.cpp), built into the sanitized game and into every test
// linked with the harness, so that they behave the same however they are
// started; the environment's ASAN_OPTIONS and LSAN_OPTIONS still win for
// anything they name.

// Blocks that the GL driver, the font libraries and SDL keep until the
// process ends (the list of tests/lsan.supp).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL\n"
           "leak:libGLX\n"
           "leak:libGLESv2\n"
           "leak:libgallium\n"
           "leak:libdri\n"
           "leak:swrast_dri\n"
           "leak:libLLVM\n"
           "leak:libfontconfig\n"
           "leak:libSDL2\n"
           "leak:libdbus\n"
           "leak:libX11\n"
           "leak:libglapi\n";
}
