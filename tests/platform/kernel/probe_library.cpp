// A shared library for the module tests.
extern "C" __attribute__((visibility("default"))) int probeAnswer() { return 42; }
