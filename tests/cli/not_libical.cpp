// Loads as libical.so.3 but has none of its entry points.
extern "C" __attribute__((visibility("default"))) int icalNothingHere() { return 0; }
