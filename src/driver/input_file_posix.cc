#include "driver/input_file.h"

#include <sys/stat.h>

namespace hdrvue {

FILE* open_input(const char* name) {
  FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return nullptr;
  // A directory opens here for reading.
  struct stat status;
  if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

}  // namespace hdrvue
