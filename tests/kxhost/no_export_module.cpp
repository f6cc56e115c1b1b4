// A loadable library that is not the module: it lacks KX_CreateJavaVM.
extern "C" __attribute__((visibility("default"))) int KxhostFixtureValue() { return 1; }
