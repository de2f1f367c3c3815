// A library that loads but does not export the launcher's entry.
extern "C" __attribute__((visibility("default"))) int SomethingElse() {
    return 42;
}
