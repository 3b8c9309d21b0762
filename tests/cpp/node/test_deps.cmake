# The node tests start the loopback JSON-RPC node (tests/python/fakes/jsonrpc_node.py) with the venv's Python.
target_compile_definitions(${area} PRIVATE
  OMBRELIX_TEST_PYTHON="${Python_EXECUTABLE}"
  OMBRELIX_FAKE_NODE="${PROJECT_SOURCE_DIR}/tests/python/fakes/jsonrpc_node.py")
