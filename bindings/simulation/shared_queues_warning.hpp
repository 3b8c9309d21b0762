#pragma once
// A fork shares its actors' request queues with the simulator it was made from (a copy of an actor shares its
// queue), so the requests waiting in them when it is made go to whichever simulator runs first: a sweep that
// queues an order in a base and forks the base once per scenario runs the order in one fork only. Forking says
// so with a RuntimeWarning attributed to the code that called copy.deepcopy.
//
// A copy.deepcopy call tells of each shared queue once, however many of the simulators that share it it forks.
// The fork of the call that no other fork of the call is making (the outermost) warns as it ends, of the queues
// of every simulator forked within it (a generator that holds another simulator) not told of yet: one warning
// for it and all it copies along. copy.deepcopy has no hook at its own end, so simulators it reaches one after
// another (a list of two) warn one after another, each of the queues not told of before it.
//
// The call's tally lives in its memo, under the text "ombrelix.Simulator: shared queues told" (no id the copy
// module keys the memo by equals it), while a fork of the call is being made and once a warning told of queues.
// A warning that a filter turns into an error, or a showwarning that raises, is raised in place of the fork:
// the forks it would have told of leave the memo and their queues count as untold again, so that a later copy
// with the same memo forks them anew and warns. A fork that fails (a held object's deepcopy raised) leaves the
// forks made within it out of the memo as well.
#include <Python.h>

#include <cstddef>
#include <string>

#include "bindings/py/ref.hpp"
#include "ombrelix/simulator/simulator.hpp"

namespace ombrelix::bindings {

// "Simulator forked while its actors' queues hold 2 requests: the queues are shared, and the first simulator to
// run takes them" ("1 request", "takes it").
std::string shared_queues_text(std::size_t requests);

// The making of one fork in the tally of its copy.deepcopy call: open while the fork is made.
class SharedQueuesWarning {
public:
    // Enters the fork in the tally in `memo` (throws PyErrorSet when the memo refuses it).
    explicit SharedQueuesWarning(PyObject* memo);
    // A fork that did not finish; when it is the outermost, the forks made within it leave the memo.
    ~SharedQueuesWarning();
    SharedQueuesWarning(const SharedQueuesWarning&) = delete;
    SharedQueuesWarning& operator=(const SharedQueuesWarning&) = delete;

    // Counts the queues of `simulator` (the object `original`), of which `fork` is the fork just made; the
    // outermost fork warns. A warning turned into an error is raised (throws PyErrorSet) once the forks it told
    // of left the memo.
    void finish(PyObject* original, const simulator::Simulator& simulator, PyObject* fork);

    struct Tally;

private:
    struct Untold;

    // Ends the fork in the tally: true when it was the outermost.
    bool end() noexcept;
    // For a warning refused or a fork that failed: the queues of `untold` count as untold again and its forks
    // leave the memo.
    void forget(const Untold& untold) noexcept;
    // Takes the tally out of the memo when it told of no queue.
    void leave_memo_if_untold() noexcept;

    Tally& tally() const;

    PyObject* memo_;
    py::Ref tally_;  // the capsule that holds it, in the memo
    bool ended_ = false;
};

}  // namespace ombrelix::bindings
