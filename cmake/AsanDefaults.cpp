// The address sanitizer's defaults, in a file of their own so that a test
// that needs other ones (the soak) can define its own instead; see
// SanitizerDefaults.cpp for how they get into every sanitized executable.

// The GL driver's worker threads use dynamic thread-local storage, and the
// leak checker of this toolchain can crash on such threads while it stops
// the world at exit ("Tracer caught signal 11"), failing a run that passed.
// Not intercepting __tls_get_addr avoids that; the leak check itself still
// runs.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
