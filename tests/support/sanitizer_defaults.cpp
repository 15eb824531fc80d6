// Settings of the sanitizer runtimes for every program of a sanitizer build, so that the tests and
// the program the end-to-end test starts run alike, with no environment variable to remember.
// Variables set by hand (ASAN_OPTIONS and the like) still take precedence.

extern "C" {

const char* __asan_default_options() {
  return "detect_leaks=1:detect_stack_use_after_return=1";
}

const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}

// Leaks reported in third-party libraries, not in the program's own code: each entry names the
// library that made the allocation, with the reason it is not ours.
const char* __lsan_default_suppressions() {
  return
      // libdbus: a buffer of the D-Bus connection Qt's X11 platform plugin opens at start-up,
      // which libdbus keeps until the process ends (it frees it only in dbus_shutdown(), which
      // Qt does not call). Seen only in the real program under X11, never in the widget tests.
      "leak:libdbus-1.so\n";
}

}  // extern "C"
