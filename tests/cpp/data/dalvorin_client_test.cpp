/*
 * Checks that the process-wide client is built once, by the first call, and then returned to every
 * later caller whatever path or environment they pass. A failure on that first call is likewise
 * kept and repeated. The cache directory and action come from environment variables read only at
 * that first build.
 */
#include "ombrelix/data/dalvorin_client.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace ombrelix::data {
namespace {

// The client is built once per process: each suite below runs as a ctest entry of its own
// (tests/cpp/data/test_deps.cmake).

std::string data_source_file() {
    // mkdtemp replaces the trailing XXXXXX in place, so the string's buffer must be writable. On
    // failure an empty path is returned.
    std::string folder = (std::filesystem::temp_directory_path() / "ombrelix-client-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return "";
    const std::string path = folder + "/data_source.toml";
    // Writes a minimal configuration holding only a gRPC table.
    std::ofstream(path) << "[grpc]\nurl = \"http://127.0.0.1:1\"\napi-key = \"secret\"\n";
    return path;
}

TEST(DalvorinClientFromPath, TheFirstUserNamesTheFileAndEveryoneSharesTheClient) {
    ::unsetenv("DALVORIN_CONFIG");
    ::setenv("DALVORIN_CACHE_DIR", "/tmp/ombrelix-client-cache", 1);
    ::setenv("DALVORIN_CACHE_ACTION", "Read", 1);
    const std::string path = data_source_file();
    // A path given on the first call is used even though DALVORIN_CONFIG is unset.
    const SharedDalvorinClient client = dalvorin_client(path).value();
    EXPECT_EQ(client->data_source->grpc_endpoint().value()->url, "http://127.0.0.1:1");
    EXPECT_EQ(client->cache_settings.cache_dir, "/tmp/ombrelix-client-cache");
    EXPECT_EQ(client->cache_settings.action, CacheAction::Read);

    ::setenv("DALVORIN_CACHE_ACTION", "Write", 1);  // the settings were read once
    // Later calls with no path, or with a path to a missing file, return the same pointer. The
    // cache action stays Read even though the variable now says Write.
    EXPECT_EQ(dalvorin_client().value(), client);
    EXPECT_EQ(dalvorin_client("/nonexistent.toml").value(), client);
    EXPECT_EQ(client->cache_settings.action, CacheAction::Read);

    // The simulator's accessor hands out this same client.
    EXPECT_EQ(simulator::shared_data_library_client().value().get(), client.get());
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(DalvorinClientWithoutDataConfig, TheFirstFailureStaysForTheProcess) {
    ::unsetenv("DALVORIN_CONFIG");
    const std::string missing = "DALVORIN_CONFIG environment variable not set";
    // The first call passes no path, so it fails on the unset variable. That error is kept, so the
    // valid file passed next is never read.
    EXPECT_EQ(dalvorin_client().error().message(), missing);
    const std::string path = data_source_file();
    EXPECT_EQ(dalvorin_client(path).error().message(), missing);
    EXPECT_EQ(simulator::shared_data_library_client().error().message(), missing);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

}  // namespace
}  // namespace ombrelix::data
