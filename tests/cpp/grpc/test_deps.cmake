# The gRPC tests start the loopback data service and the raw HTTP/2 peer (tests/python/fakes/) with the
# venv's Python.
target_compile_definitions(${area} PRIVATE
  OMBRELIX_TEST_PYTHON="${Python_EXECUTABLE}"
  OMBRELIX_FAKES_DIR="${PROJECT_SOURCE_DIR}/tests/python/fakes")
