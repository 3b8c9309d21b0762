# The reference vectors are committed gzip-compressed and parsed with nlohmann-json (test-only).
find_package(ZLIB REQUIRED)
find_package(nlohmann_json REQUIRED)
target_link_libraries(${area} PRIVATE ZLIB::ZLIB nlohmann_json::nlohmann_json)
