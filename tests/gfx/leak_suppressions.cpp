// Blocks that the GL driver and the font libraries keep until the process
// ends; the leak checker asks for this list at exit.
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
