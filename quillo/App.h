// The program's entry: options, port choice, the line loop and the error report.
#pragma once

namespace quillo {

// Runs the program and returns its exit code (negative codes as the process reports them).
int quilloMain(int argc, char** argv);

// Builds the echo mask from the letters of one -e argument.
void applyEchoLetters(const char* letters, int& mask);

}  // namespace quillo
