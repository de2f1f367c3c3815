// A plug-in module for the launcher's tests: records its arguments in the file named by
// ORVEL_TEST_PLUGIN_OUT and refuses the user "NOBODY".
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" __attribute__((visibility("default"))) bool
ShowDllForm(const char* comp, const char* user, const char* lang) {
    if (const char* out = std::getenv("ORVEL_TEST_PLUGIN_OUT")) {
        if (FILE* f = std::fopen(out, "w")) {
            std::fprintf(f, "%s|%s|%s", comp, user, lang);
            std::fclose(f);
        }
    }
    return std::strcmp(user, "NOBODY") != 0;
}
