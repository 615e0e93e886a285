// A loadable module without the viewer's initialisation export.
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 1; }
