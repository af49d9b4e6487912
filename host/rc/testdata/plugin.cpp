// A plug-in library for the tests: its only content is the compiled plugin.rc, plus a symbol
// the tests look up to learn an address inside the library.
extern "C" __attribute__((visibility("default"))) int RcTestPluginAnchor() { return 1; }
