# The replay generator's records read back with the process-wide data-library client, which keeps its first
# outcome: they run as a ctest entry of their own.
set(area_test_args --gtest_filter=-HistoricalRecordsWithClient*)
add_test(NAME ${area}_records_with_client COMMAND ${area} --gtest_brief=1 --gtest_filter=HistoricalRecordsWithClient*)
