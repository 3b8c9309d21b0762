# The data library's client is built once per process and keeps its first outcome: the suites that build
# it run as ctest entries of their own.
set(area_test_args --gtest_filter=-DalvorinClientFromPath*:*WithoutDataConfig*:WalletLookup*:BlockFetchLoopback*)
add_test(NAME ${area}_client_from_path COMMAND ${area} --gtest_brief=1 --gtest_filter=DalvorinClientFromPath*)
add_test(NAME ${area}_without_data_config COMMAND ${area} --gtest_brief=1 --gtest_filter=*WithoutDataConfig*)
add_test(NAME ${area}_block_fetch COMMAND ${area} --gtest_brief=1 --gtest_filter=BlockFetchLoopback*)
foreach(suite NoConfig Cached NoGrpc)
  add_test(NAME ${area}_wallet_lookup_${suite} COMMAND ${area} --gtest_brief=1 --gtest_filter=WalletLookup${suite}.*)
endforeach()
# The block and pool queries run against the loopback data service (as the gRPC tests do), and those that read
# slot0 against the loopback JSON-RPC node.
target_compile_definitions(${area} PRIVATE
  OMBRELIX_TEST_PYTHON="${Python_EXECUTABLE}"
  OMBRELIX_FAKES_DIR="${PROJECT_SOURCE_DIR}/tests/python/fakes"
  OMBRELIX_FAKE_NODE="${PROJECT_SOURCE_DIR}/tests/python/fakes/jsonrpc_node.py")
target_sources(${area} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/grpc/lsan_suppressions.cpp)
