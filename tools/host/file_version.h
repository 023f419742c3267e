// The version a library file states of itself: on Windows its version
// resource ("0.1.0.0, fictif 0.1.0"); elsewhere, and for a file without
// one, nothing.
#ifndef FICTIF_HOST_FILE_VERSION_H
#define FICTIF_HOST_FILE_VERSION_H

#include <optional>
#include <string>

namespace fictif::host {

struct FileVersion {
    std::string file_version;     // the fixed file version, "0.1.0.0"
    std::string product_name;     // "fictif"
    std::string product_version;  // "0.1.0"
    std::string description;
    std::string original_name;    // "fictif.dll"
    std::string copyright;        // LegalCopyright, "" if none
};

std::optional<FileVersion> file_version(const std::string& path);

}  // namespace fictif::host

#endif
