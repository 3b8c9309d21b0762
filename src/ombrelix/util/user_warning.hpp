#pragma once
// Warnings meant for the person running a script, not only for the log: a setting that cannot be used, a
// configuration read in a way the user may not expect. Each is logged at the warn level, and once the Python
// module has opened the queue (at import) it is also kept until the running Python call returns, which issues
// it as a UserWarning. Code below the bindings cannot raise Python warnings itself, and a warning that a
// filter turns into an error must be raised where a call can fail, so the bindings take them at the call's
// end. Any thread may warn: a setting read on a runtime worker reaches the next call that returns.
#include <string>
#include <string_view>
#include <vector>

namespace ombrelix::util {

void warn_user(std::string_view target, std::string text);

// From then on, warnings are kept as well as logged (the Python module's start-up; tests that read them).
void open_user_warning_queue();
// Whether any is kept (one relaxed atomic load: asked at the end of every call from Python).
bool user_warnings_waiting() noexcept;
// The kept warnings, oldest first; none are kept afterwards.
std::vector<std::string> take_user_warnings();

}  // namespace ombrelix::util
