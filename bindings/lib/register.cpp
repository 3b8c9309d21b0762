// version(), full_version() and activate_log().
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bindings/build_info.hpp"
#include "bindings/docstrings.hpp"
#include "bindings/module_error.hpp"
#include "bindings/py/function.hpp"
#include "bindings/registration.hpp"
#include "ombrelix/record/utf8.hpp"
#include "ombrelix/util/log_output.hpp"

namespace ombrelix::bindings {
namespace {

std::string version() { return kBuildInfo.version; }

std::string full_version() {
    const BuildInfo& b = kBuildInfo;
    std::string semver = std::string("v") + b.version;
    // The kind is "release" only when the commit description equals "simulator-" followed by the
    // v-prefixed version. For example, version 1.2.0 needs the description "simulator-v1.2.0"; any
    // other description reports development.
    std::string kind = b.commit_description == "simulator-" + semver ? "release" : "development";
    // Labels are left-aligned in a 20-column field, under a rule of 61 dashes.
    std::vector<std::string> lines = {
        std::string(61, '-'),
        fmt::format("{:<20}{} [{}]", "Package semver:", semver, kind),
        fmt::format("{:<20}{}", "Build timestamp:", b.build_timestamp),
        fmt::format("{:<20}{}", "Commit timestamp:", b.commit_timestamp),
        fmt::format("{:<20}{}", "Commit branch:", b.commit_branch),
        fmt::format("{:<20}{}", "Commit SHA:", b.commit_sha),
        fmt::format("{:<20}{}", "Commit description:", b.commit_description),
        fmt::format("{:<20}{} [release]", "Compiler version:", b.compiler_version),
        fmt::format("{:<20}{}", "Target:", b.target),
        fmt::format("{:<20}{}", "Profile:", b.profile),
        fmt::format("{:<20}{}", "Features:", b.features),
    };
    std::string out;
    // Newlines go only between lines, so the text has no trailing newline.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        out += lines[i];
    }
    return out;
}

// Colour unless NO_COLOR holds a non-empty, valid text.
bool colour_wanted() {
    const char* no_color = std::getenv("NO_COLOR");
    return !(no_color && *no_color && record::valid_utf8(no_color));
}

Result<void, ModuleError> activate_log() {
    std::vector<std::string> notes;
    const char* directives = std::getenv("OMBRELIX_LOG");
    // An unset OMBRELIX_LOG parses as an empty directive string. Any notes the parser leaves are
    // printed to stderr, one per line, before installation is tried, so they appear even if
    // installing fails.
    auto filter = log::LogFilter::parse(directives ? directives : "", &notes);
    for (const auto& note : notes) std::fprintf(stderr, "%s\n", note.c_str());
    // The maximum level is read now because the filter is moved into the output below.
    auto max = filter.max_level();
    auto installed =
        log::set_global_default(std::make_unique<log::FormattedOutput>(std::move(filter), colour_wanted()));
    // A failed install returns a SetGlobalDefault error carrying the error's text.
    if (!installed.ok()) return err(ModuleError(ModuleErrorKind::SetGlobalDefault, installed.error().text()));
    // Without a maximum level, the announcement omits the level.
    if (max) {
        OMBRELIX_INFO("ombrelix::ombrelix", "Log enabled with level: {}", log::level_name(*max));
    } else {
        OMBRELIX_INFO("ombrelix::ombrelix", "Log enabled");
    }
    return {};
}

}  // namespace

void register_lib(py::ModuleBuilder& module) {
    namespace doc = docs::ombrelix;
    module.add_function(documented<&version>(doc::version));
    module.add_function(documented<&full_version>(doc::full_version));
    module.add_function(documented<&activate_log>(doc::activate_log));
}

}  // namespace ombrelix::bindings
