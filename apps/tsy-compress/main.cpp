// tsy-compress: our zip program. See compress.h for the command line.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "apps/tsy-compress/compress.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  if (ec) {
    std::cerr << "tsy-compress: cannot read the working folder: " << ec.message() << "\n";
    return tsycompress::kArchiveFailed;
  }
  return tsycompress::Run(args, here, std::cout, std::cerr);
}
