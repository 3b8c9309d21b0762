# A process loads the data library's client once, on the first shared-state builder or saved state that asks
# for it, and keeps the outcome: the tests that read saved states without DALVORIN_CONFIG, and those that read
# them with a configuration of their own, run in processes of their own.
set(area_test_args --gtest_filter=-*WithoutDataConfig*:SpotOracleRecords.*)
add_test(NAME ${area}_without_data_config COMMAND ${area} --gtest_brief=1 --gtest_filter=*WithoutDataConfig*)
add_test(NAME ${area}_spot_oracle_records COMMAND ${area} --gtest_brief=1 --gtest_filter=SpotOracleRecords.*)
