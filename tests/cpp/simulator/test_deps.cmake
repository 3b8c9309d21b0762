# A process loads the data library's client once, and keeps a failure to load it: the tests that read
# saved states without DALVORIN_CONFIG run in a process of their own.
set(area_test_args --gtest_filter=-*WithoutDataConfig*)
add_test(NAME ${area}_without_data_config COMMAND ${area} --gtest_brief=1 --gtest_filter=*WithoutDataConfig*)
