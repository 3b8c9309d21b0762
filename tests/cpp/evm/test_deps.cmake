# The host functions come from their object library; the C header is also compiled as C11.
target_link_libraries(${area} PRIVATE ombrelix_evm)
target_sources(${area} PRIVATE ${dir}/header_c_test.c)
set_source_files_properties(${dir}/header_c_test.c PROPERTIES COMPILE_OPTIONS "-std=c11;-pedantic")
