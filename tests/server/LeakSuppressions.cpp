// libpqxx 6 leaks the libpq result of a statement whose connection broke
// (the PostgreSQL restart test); nothing of ours is held there.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpqxx\n"; }
