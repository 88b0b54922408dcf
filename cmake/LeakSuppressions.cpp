// Blocks that the GL driver, the font libraries and SDL keep until the
// process ends (the list of tests/lsan.supp). The leak checker asks for this
// list at exit, so a sanitized lumivale and every test linked with the
// harness report only the game's own leaks however they are started.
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
