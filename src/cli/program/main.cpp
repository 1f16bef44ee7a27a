#include "cli/program/dispatcher.hpp"

int main(int argc, char** argv) { return norvex::cli::run_program(argc, argv); }
