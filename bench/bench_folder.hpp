#pragma once
// A fresh folder for a benchmark program's files, made on first use and removed at exit (kept alive past
// static destruction for the exit handler).
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace ombrelix::bench {

// `prefix` names the folder on first use ("ombrelix-cache-bench"); later calls return the same folder.
inline const std::filesystem::path& bench_folder(const char* prefix) {
    static const auto* folder = [prefix] {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return new std::filesystem::path(pattern);
    }();
    static const bool cleanup = [] { return std::atexit([] { std::filesystem::remove_all(*folder); }) == 0; }();
    (void)cleanup;
    return *folder;
}

}  // namespace ombrelix::bench
