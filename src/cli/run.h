// quorvel-cli: the whole program but its start, so tests can run it in place.
#pragma once

namespace quorvel::cli {

// Runs the command line argv[1 ..] and returns the exit status: 0 done, 1 the
// operation failed (its message on standard error), 2 a usage error. No
// exception leaves it.
int runCli(int argc, char** argv);

} // namespace quorvel::cli
