#pragma once
// Facts about this build, captured when the module is built.
namespace ombrelix::bindings {

struct BuildInfo {
    const char* version;
    const char* build_timestamp;
    const char* commit_timestamp;
    const char* commit_branch;
    const char* commit_sha;
    const char* commit_description;
    const char* compiler_version;
    const char* target;
    const char* profile;
    const char* features;
};

extern const BuildInfo kBuildInfo;

}  // namespace ombrelix::bindings
