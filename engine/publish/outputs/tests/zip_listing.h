// What the outputs' tests read back from an archive: its entry names, sorted,
// and one entry's bytes.
#pragma once

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tsy::testing {

// An archive that cannot be opened gives an empty list, the same as one without entries. Sorting
// frees callers from the order in which entries were written.
inline std::vector<std::string> ZipEntries(const std::filesystem::path& archive) {
  std::vector<std::string> names;
  int error = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (!za) return names;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) names.emplace_back(zip_get_name(za, i, 0));
  // Closes the archive without writing anything back.
  zip_discard(za);
  std::sort(names.begin(), names.end());
  return names;
}

// Returns an empty string when the archive or the entry cannot be opened, which looks the same as
// an empty entry.
inline std::string ZipEntry(const std::filesystem::path& archive, const std::string& name) {
  std::string out;
  int error = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (!za) return out;
  zip_stat_t st;
  if (zip_stat(za, name.c_str(), 0, &st) == 0) {
    if (zip_file_t* f = zip_fopen(za, name.c_str(), 0)) {
      out.resize(st.size);
      // A short read clears the buffer, so partial content is not returned.
      if (zip_fread(f, out.data(), st.size) != static_cast<zip_int64_t>(st.size)) out.clear();
      zip_fclose(f);
    }
  }
  zip_discard(za);
  return out;
}

}  // namespace tsy::testing
