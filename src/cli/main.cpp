// quorvel-cli: the program's picture operations, for scripts.
#include "cli/run.h"

#include "files/save.h"

int main(int argc, char** argv) {
    quorvel::setUpSaveSignals();
    return quorvel::cli::runCli(argc, argv);
}
