// tsy-default-template <file>: writes the default player template of the data
// folder with the engine's template writers. Run at build time.
#include <cstdio>

#include "engine/templates/default_template.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tsy-default-template <file>\n");
    return 2;
  }
  const plx::Status written = tsy::templates::WriteDefaultTemplate(argv[1]);
  if (!written.Ok()) {
    std::fprintf(stderr, "tsy-default-template: %s\n", written.Reason().c_str());
    return 1;
  }
  return 0;
}
