// The one source of the tests' precompiled header (tests/CMakeLists.txt):
// GoogleTest's headers are parsed once for every test executable.
