# Writes the build facts shown by full_version(). Runs at build time.
function(git_or_unknown var)
  execute_process(COMMAND git ${ARGN} WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE out RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0 AND NOT out STREQUAL "")
    set(${var} "${out}" PARENT_SCOPE)
  else()
    set(${var} "unknown" PARENT_SCOPE)
  endif()
endfunction()

# ISO 8601 in UTC with nine fraction digits; the clock gives microseconds at best.
function(utc_nanos var epoch_seconds micros)
  set(ENV{TZ} UTC)
  execute_process(COMMAND date -u -d "@${epoch_seconds}" "+%Y-%m-%dT%H:%M:%S"
    OUTPUT_VARIABLE out RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT rc EQUAL 0)
    set(${var} "unknown" PARENT_SCOPE)
    return()
  endif()
  set(${var} "${out}.${micros}000Z" PARENT_SCOPE)
endfunction()

string(TIMESTAMP now_s "%s" UTC)
string(TIMESTAMP now_f "%f" UTC)
utc_nanos(build_timestamp ${now_s} ${now_f})

git_or_unknown(commit_epoch log -1 --format=%ct)
if(commit_epoch STREQUAL "unknown")
  set(commit_timestamp "unknown")
else()
  utc_nanos(commit_timestamp ${commit_epoch} 000000)
endif()
git_or_unknown(commit_branch rev-parse --abbrev-ref HEAD)
git_or_unknown(commit_sha rev-parse HEAD)
git_or_unknown(commit_describe describe --tags --always)

execute_process(COMMAND ${CXX} -dumpmachine OUTPUT_VARIABLE target
  RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT rc EQUAL 0 OR target STREQUAL "")
  set(target "unknown")
endif()
string(TOLOWER "${BUILD_TYPE}" profile)
if(profile STREQUAL "")
  set(profile "unknown")
endif()
if(CXX_VERSION STREQUAL "")
  set(CXX_VERSION "unknown")
endif()

set(content "// Generated at build time by cmake/build_info.cmake.
#include \"bindings/build_info.hpp\"
namespace ombrelix::bindings {
const BuildInfo kBuildInfo{
  \"${VERSION}\",
  \"${build_timestamp}\",
  \"${commit_timestamp}\",
  \"${commit_branch}\",
  \"${commit_sha}\",
  \"${commit_describe}\",
  \"${CXX_VERSION}\",
  \"${target}\",
  \"${profile}\",
  \"${FEATURES}\",
};
}
")
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL content)
  file(WRITE ${OUTPUT} "${content}")
endif()
