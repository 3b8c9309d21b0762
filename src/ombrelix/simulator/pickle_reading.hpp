#pragma once
// Saved simulators and wallets may hold pickled Python objects (generators and protocols written in Python,
// Python payloads, wallets' metadata objects), and unpickling runs whatever code the bytes name. Every reader
// of such bytes refuses them unless the thread reads inside a PickleReading scope that allows them: a text
// from an untrusted source must never reach an unpickler.
namespace ombrelix::simulator {

// The readers' error when pickled objects are not allowed.
inline constexpr const char* kPicklesNotAllowedText =
    "the text holds pickled Python objects; pass allow_pickle=True only for texts you trust";

// Whether readers of pickled objects on this thread may take them, for the scope's life (scopes nest; the
// default outside any scope is no).
class PickleReading {
public:
    explicit PickleReading(bool allowed);
    ~PickleReading();
    PickleReading(const PickleReading&) = delete;
    PickleReading& operator=(const PickleReading&) = delete;

    static bool allowed();

private:
    bool previous_;
};

}  // namespace ombrelix::simulator
