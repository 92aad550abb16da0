// Built into glowbug-window only with the sanitizers. The libraries under the window (D-Bus,
// and Mesa's drivers, which are unloaded before the exit check and so cannot be named in a
// suppression) keep allocations to the end of the process, and the leak check would turn
// every exit code into its own. Address and undefined-behaviour checks stay on.
extern "C" const char* __lsan_default_options() {
  return "detect_leaks=0";
}
