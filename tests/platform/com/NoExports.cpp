// A library that is no server: it loads, but has none of the server exports.
extern "C" int veltroTestNothingHere() { return 42; }
