#include "app/startup.h"

// orvel [path of Defaultinfo.txt]: without an argument, the settings file beside the program.
int main(int argc, char** argv) {
    return orvel::runOrvel(argc, argv);
}
