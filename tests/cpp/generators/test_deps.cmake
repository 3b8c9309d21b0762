# The replay generator's records read back with the process-wide data-library client, which keeps its first
# outcome: they run as a ctest entry of their own.
set(area_test_args --gtest_filter=-HistoricalRecordsWithClient*)
add_test(NAME ${area}_records_with_client COMMAND ${area} --gtest_brief=1 --gtest_filter=HistoricalRecordsWithClient*)
# The historical pools of the factory load against the loopback data service and JSON-RPC node.
target_compile_definitions(${area} PRIVATE
  OMBRELIX_TEST_PYTHON="${Python_EXECUTABLE}"
  OMBRELIX_FAKES_DIR="${PROJECT_SOURCE_DIR}/tests/python/fakes"
  OMBRELIX_FAKE_NODE="${PROJECT_SOURCE_DIR}/tests/python/fakes/jsonrpc_node.py")
target_sources(${area} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/grpc/lsan_suppressions.cpp)
# The back-test of the reference pool scenarios shares the pool oracle's helpers, which stay in their folder.
find_package(ZLIB REQUIRED)
find_package(nlohmann_json REQUIRED)
target_sources(${area} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/uniswap_v3_oracle/pool_scenarios.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/uniswap_v3_oracle/oracle_files.cpp)
target_link_libraries(${area} PRIVATE ZLIB::ZLIB nlohmann_json::nlohmann_json)
