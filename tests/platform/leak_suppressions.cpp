// Blocks that the GL driver, the font libraries and SDL keep until the
// process ends; the leak checker asks for this list at exit, so it holds
// however the tests are started.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL\n"
           "leak:libGLESv2\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:libLLVM\n"
           "leak:libglapi\n"
           "leak:libfontconfig\n"
           "leak:libSDL2\n";
}
