// Options the sanitizers read at start-up; the environment's ASAN_OPTIONS
// still wins for anything it names.
//
// The GL driver's worker threads use dynamic thread-local storage, and the
// leak checker of this toolchain can crash on such threads while it stops
// the world at exit ("Tracer caught signal 11"), failing a test that passed.
// Not intercepting __tls_get_addr avoids that; the leak check itself still
// runs.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
