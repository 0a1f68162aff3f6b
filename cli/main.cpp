// oreval-batch: conversion, fitting and series of scans without a display.
#include <iostream>

#include "cli/batch.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return oreval::batch::RunBatch(args, {std::cout, std::cerr});
}
