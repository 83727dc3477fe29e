// tsy-compress: our zip program. See compress.h for the command line.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/zip/zip_writer.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::error_code ec;
  // The error_code overload does not throw, so a working folder that has been deleted, for
  // instance, ends in a printed message and an exit code.
  std::filesystem::path here = std::filesystem::current_path(ec);
  if (ec) {
    std::cerr << "tsy-compress: cannot read the working folder: " << ec.message() << "\n";
    return plx::zip::kArchiveFailed;
  }
  return plx::zip::Run(args, here, std::cout, std::cerr);
}
