# The system libraries ombrelix builds on (Debian packages; scripts/bootstrap installs them).
find_package(Threads REQUIRED)
find_package(Python 3.12 EXACT REQUIRED COMPONENTS Interpreter Development.Module)
find_package(fmt REQUIRED)
find_package(CURL REQUIRED)
# Boost.Asio (header-only) for the async runtimes' thread pools.
find_package(Boost 1.74 REQUIRED CONFIG)
# valijson (header-only) over nlohmann-json: the JSON-schema validator of configurations.
find_package(valijson REQUIRED CONFIG)
find_package(nlohmann_json REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(YAML REQUIRED IMPORTED_TARGET yaml-0.1)
pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
pkg_check_modules(TOMLPP REQUIRED IMPORTED_TARGET tomlplusplus)
pkg_check_modules(GRPCPP REQUIRED IMPORTED_TARGET grpc++)
