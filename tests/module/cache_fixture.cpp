// A library for the registry's cache to load.
extern "C" __attribute__((visibility("default"))) int KxCacheFixtureValue() { return 42; }
