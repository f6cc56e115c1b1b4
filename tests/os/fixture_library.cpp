// A plain shared library for the loader tests.
#define KX_FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

KX_FIXTURE_EXPORT int KxOsFixtureValue() { return 42; }
extern "C" {
__attribute__((visibility("default"))) int kx_os_fixture_data = 7;
}
